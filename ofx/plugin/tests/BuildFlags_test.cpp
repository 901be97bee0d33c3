// Build flags (byte 0, include) that a new instance writes from its tool mask.
#include "lumidrex/ofx/plugin/BuildFlags.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace lumidrex::ofx {
namespace {

// The include flags of every tool record, in one comparable row.
struct Flags {
  bool input, camera, ca, film, developer, compression, expand, print, head, media, false_colors, grain, halation,
      bloom, vignette, breath, weave, damage, overscan, output, blur, checker;
  bool operator==(const Flags&) const = default;
};

Flags flags_of(const State& s) {
  return {s.input.include,
          s.input.camera.include,
          s.input.ca_reduction.include,
          s.film.include,
          s.input.developer.include,
          s.film_compression.include,
          s.expand.include,
          s.print_options.include,
          s.print_options.color_head.include,
          s.print_options.print_media.include,
          s.output.false_colors.include,
          s.grain_options.include,
          s.halation_options.include,
          s.bloom_options.include,
          s.vignette_options.include,
          s.film_breath.include,
          s.gate_weave.include,
          s.film_damage.include,
          s.overscan.include,
          s.output.include,
          s.blur.include,
          s.color_checker.include};
}

std::ostream& operator<<(std::ostream& out, const Flags& f) {
  const bool* b = &f.input;
  for (std::size_t i = 0; i < sizeof(Flags); ++i) out << b[i];
  return out;
}

struct Case {
  std::uint32_t mask;
  Flags expected;
};

class BuildFlags : public ::testing::TestWithParam<Case> {};

TEST_P(BuildFlags, FollowTheToolMask) {
  State state;
  write_build_flags(state, GetParam().mask);
  EXPECT_EQ(flags_of(state), GetParam().expected) << std::hex << GetParam().mask;
}

// Columns: input camera ca film developer compression expand print head media false_colors grain
// halation bloom vignette breath weave damage overscan output blur checker.
INSTANTIATE_TEST_SUITE_P(
    Masks, BuildFlags,
    ::testing::Values(
        // The shipped mask: every tool but Blur and Colour checker.
        Case{0x3fffff, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
        // Every bit: Blur and Colour checker too.
        Case{0xffffffff, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        // Without 0x1 the input is not built; camera and defringe keep their defaults (built).
        Case{0x3ffffe, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
        // Input alone: camera and defringe follow 0x2 and 0x4.
        Case{0x1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        Case{0x7, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // The developer follows 0x80000 whether or not the film profile is built.
        Case{0x80001, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Print record from 0x20, colour head from 0x80, print media from 0x40 only with a print bit.
        Case{0x21, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        Case{0x81, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        Case{0x41, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        Case{0x61, {1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Film breath builds the print and the colour head.
        Case{0x4001, {1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        // One tool each.
        Case{0x2001, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        Case{0x10a01, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0}},
        Case{0x309001, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0}},
        Case{0x40119, {1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));

TEST(BuildFlagsInput, TheInputIsSwitchedOnOnlyWithItsPage) {
  State with;
  write_build_flags(with, 0x1);
  EXPECT_TRUE(with.input.enabled);
  State without;
  const bool default_enabled = without.input.enabled;
  write_build_flags(without, 0x2);
  EXPECT_EQ(without.input.enabled, default_enabled);
}

}  // namespace
}  // namespace lumidrex::ofx
