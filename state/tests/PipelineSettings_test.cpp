#include <gtest/gtest.h>

#include "lumidrex/state/PipelineSettings.h"

namespace lumidrex {
namespace {

// Each test runs in a process of its own, so this one starts from the untouched values.
TEST(PipelineSettings, InitialValuesThenPluginLoadValuesStick) {
  EXPECT_EQ(input_space_mode(), 0);
  EXPECT_TRUE(camera_profiles_enabled());
  EXPECT_EQ(false_colors_overlay_type(), 0);
  EXPECT_FALSE(extended_input_spaces_enabled());

  set_input_space_mode(4);
  set_camera_profiles_enabled(true);
  set_false_colors_overlay_type(1000);
  set_extended_input_spaces_enabled(true);
  EXPECT_EQ(input_space_mode(), 4);
  EXPECT_TRUE(camera_profiles_enabled());
  EXPECT_EQ(false_colors_overlay_type(), 1000);
  EXPECT_TRUE(extended_input_spaces_enabled());

  set_camera_profiles_enabled(false);
  set_false_colors_overlay_type(999);
  EXPECT_FALSE(camera_profiles_enabled());
  EXPECT_EQ(false_colors_overlay_type(), 999);
  EXPECT_EQ(input_space_mode(), 4);
}

}  // namespace
}  // namespace lumidrex
