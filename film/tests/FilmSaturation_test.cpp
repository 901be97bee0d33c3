/*
 * Checks the saturation kernel in two ways: against a Python reference script at several settings,
 * and against the two ends of the scale worked out by hand. Each setting reaches the kernel
 * through a State and the script through JSON, both filled from the same Saturation value.
 */
#include "lumidrex/film/effects/FilmSaturation.h"

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

struct Saturation {
  float saturation;  // user value, 0 to 100

  void apply(State& state) const { state.print_options.saturation.value = saturation; }
  nlohmann::json params() const { return {{"saturation", saturation}}; }
};

class FilmSaturationTest : public test::FilmKernelTest {};

TEST_F(FilmSaturationTest, MatchesNumpyOnColourRamps) {
  FilmSaturationKernel kernel(queue, State{}, nullptr, nullptr, true);
  // Both ends and two values between; the ramp runs from -0.2 to 1.2, so channels below 0 and
  // above 1 are compared too.
  const std::vector<Saturation> cases = {{0}, {35}, {80}, {100}};
  EXPECT_TRUE(
      matches_reference(kernel, "FilmSaturation_reference.py", cases, {test::ramp_image(16, 9, -0.2f, 1.2f)}, 1e-6f));
  EXPECT_TRUE(matches_reference(kernel, "FilmSaturation_reference.py", std::vector<Saturation>{{60}},
                                {test::ramp_image(5, 7)}, 2e-6f, 12, 4));
}

TEST_F(FilmSaturationTest, ZeroGivesTheLumaGreyAndFullKeepsTheColour) {
  FilmSaturationKernel kernel(queue, State{}, nullptr, nullptr, true);
  const Image frame = test::ramp_image(12, 8);
  State state;
  state.print_options.saturation.value = 0.0f;
  // The same kernel runs twice, so the second run also shows that a new State replaces the earlier
  // setting.
  kernel.set_state(state);
  const Image grey = run(kernel, frame);
  state.print_options.saturation.value = 100.0f;
  kernel.set_state(state);
  const Image full = run(kernel, frame);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 12; ++x) {
      const float* c = frame.at(x, y);
      // For example (0.5, 0.2, 1.0) has luma 0.1495 + 0.1174 + 0.114 = 0.3809.
      const float luma = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(grey.at(x, y)[k], luma, 1e-6f);
        EXPECT_NEAR(full.at(x, y)[k], c[k], 1e-6f);
      }
      EXPECT_EQ(grey.at(x, y)[3], 1.0f);
      EXPECT_EQ(full.at(x, y)[3], 1.0f);
    }
  }
}

}  // namespace
}  // namespace lumidrex
