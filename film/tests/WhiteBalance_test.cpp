/*
 * Checks the white balance kernel against a Python reference over a range of temperatures and
 * tints, then checks its neutral setting directly. Balance carries one pair of user values to both
 * sides, through apply for the kernel's State and params for the script.
 */
#include "lumidrex/film/effects/WhiteBalance.h"

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

class WhiteBalanceTest : public test::FilmKernelTest {};

struct Balance {
  float temperature, tint;  // user values

  void apply(State& state) const {
    state.input.wb.temperature.value = temperature;
    state.input.wb.tint.value = tint;
  }
  nlohmann::json params() const { return {{"temperature", temperature}, {"tint", tint}}; }
};

TEST_F(WhiteBalanceTest, MatchesNumpyOnColourRamps) {
  // A negative temperature takes the steeper factor.
  const std::vector<Balance> cases = {{0, 0}, {-50, 0}, {70, 0}, {0, 40}, {0, -40}, {-100, 100}, {100, -100}};
  WBKernel kernel(queue, State{}, nullptr, nullptr, true);
  EXPECT_TRUE(matches_reference(kernel, "WhiteBalance_reference.py", cases, {test::ramp_image(16, 9, -0.2f, 1.3f)},
                                1e-5f));
  // Entry 6 is {100, -100}, with both controls far from neutral and of opposite sign.
  EXPECT_TRUE(matches_reference(kernel, "WhiteBalance_reference.py", std::vector{cases[6]}, {test::ramp_image(5, 7)},
                                1e-5f, 12, 4));
}

TEST_F(WhiteBalanceTest, NeutralSettingsAlmostKeepTheColourAndClampIt) {
  State state;
  WBKernel kernel(queue, state, nullptr, nullptr, true);
  // Values below 0 and above 1 are included so that the clamp has something to do.
  const Image source = test::ramp_image(8, 8, -0.2f, 1.3f);
  const Image got = run(kernel, source);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      for (int c = 0; c < 3; ++c) {
        const float in = std::clamp(source.at(x, y)[c], 0.0f, 1.0f);
        // The tolerance is wider than in the reference test because neutral settings reproduce the
        // colour only approximately.
        EXPECT_NEAR(got.at(x, y)[c], in, 2e-3f) << x << "," << y;
        EXPECT_GE(got.at(x, y)[c], 0.0f);
        EXPECT_LE(got.at(x, y)[c], 1.0f);
      }
      // Alpha must match exactly and is not clamped, even where the ramp leaves [0, 1].
      EXPECT_EQ(got.at(x, y)[3], source.at(x, y)[3]);
    }
  }
}

}  // namespace
}  // namespace lumidrex
