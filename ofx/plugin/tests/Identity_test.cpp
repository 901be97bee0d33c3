/*
 * Pins the full plugin name, label, version and build, as one exact string.
 */
#include "lumidrex/ofx/plugin/Identity.h"

#include <gtest/gtest.h>

namespace lumidrex::ofx {
namespace {

TEST(Identity, FullNameJoinsLabelVersionAndBuild) {
  EXPECT_EQ(plugin_full_name(), "Lumidrex Zenn Brightmoor 7.4.1-beta9.build1");
}

}  // namespace
}  // namespace lumidrex::ofx
