// The names of the tool mask's bits against the table of bits, and the shipped masks.
#include "lumidrex/ofx/tool/ToolBits.h"

#include <gtest/gtest.h>

#include "lumidrex/ofx/plugin/Identity.h"

namespace lumidrex::ofx {
namespace {

// Pins the numeric value of tool mask bits and of two combined masks against literals written out
// by hand, so a renumbered bit or a changed set fails here. The first test walks a table of name,
// constant and expected bit; the second checks the masks built from such bits.
TEST(ToolBits, EachNameHasItsBit) {
  const struct {
    const char* name;
    tool::Mask bit, expected;
  } table[] = {
      {"input", tool::input, 0x1},
      {"camera", tool::camera, 0x2},
      {"ca_reduction", tool::ca_reduction, 0x4},
      {"film_profile", tool::film_profile, 0x8},
      {"film_expand", tool::film_expand, 0x10},
      {"print", tool::print, 0x20},
      {"print_media", tool::print_media, 0x40},
      {"color_head", tool::color_head, 0x80},
      {"grain", tool::grain, 0x100},
      {"halation", tool::halation, 0x200},
      {"blue_compensation", tool::blue_compensation, 0x400},
      {"bloom", tool::bloom, 0x800},
      {"vignette", tool::vignette, 0x1000},
      {"monitor_colors", tool::monitor_colors, 0x2000},
      {"film_breath", tool::film_breath, 0x4000},
      {"gate_weave", tool::gate_weave, 0x8000},
      {"output", tool::output, 0x10000},
      {"lut_export", tool::lut_export, 0x20000},
      {"film_compression", tool::film_compression, 0x40000},
      {"developer", tool::developer, 0x80000},
      {"film_damage", tool::film_damage, 0x100000},
      {"overscan", tool::overscan, 0x200000},
      {"blur", tool::blur, 0x40000000},
      {"color_checker", tool::color_checker, 0x80000000},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run names every row that differs.
  for (const auto& row : table) EXPECT_EQ(row.bit, row.expected) << row.name;
}

// 0x3fffff sets bits 0 to 21, input through overscan in the table above; blur (bit 30) and
// color_checker (bit 31) stay outside. 0x100 is grain alone.
TEST(ToolBits, ShippedMasks) {
  EXPECT_EQ(shipped_tool_mask, 0x3fffffu);
  EXPECT_EQ(shipped_default_on_mask, 0x100u);
}

}  // namespace
}  // namespace lumidrex::ofx
