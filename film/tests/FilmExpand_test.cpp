/*
 * Checks the expand kernel in two ways: against a numpy reference over colour ramps, and against
 * expected values worked out by hand. Points carries one set of user values both to the State the
 * kernel reads and to the JSON the reference reads, so the two sides get the same settings. The
 * hand-checked tests set State directly and cover default, raised and coinciding points.
 */
#include "lumidrex/film/effects/FilmExpand.h"

#include <cmath>

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

struct Points {
  float blacks, whites, impact;  // user values
  int mode;                      // 0 "Normal", 1 "Luma"

  // Values go in unscaled; impact and mode sit together in expand.value, while blacks and whites
  // are records of their own.
  void apply(State& state) const {
    state.expand.blacks.value = blacks;
    state.expand.whites.value = whites;
    state.expand.value.impact = impact;
    state.expand.value.mode = mode;
  }
  nlohmann::json params() const { return {{"blacks", blacks}, {"whites", whites}, {"impact", impact}, {"mode", mode}}; }
};

class FilmExpandTest : public test::FilmKernelTest {};

TEST_F(FilmExpandTest, MatchesNumpyOnColourRamps) {
  FilmExpandKernel kernel(queue, State{}, nullptr, nullptr, true);
  // The last case leaves the points only 0.5 user units apart, just short of the threshold case
  // tested below.
  const std::vector<Points> cases = {{0, 100, 1, 0}, {10, 100, 1, 0},    {-20, 120, 1, 0}, {5, 80, 0.6f, 0},
                                     {12, 90, 1, 1}, {-10, 70, 0.5f, 1}, {30, 30.5f, 1, 0}};
  EXPECT_TRUE(
      matches_reference(kernel, "FilmExpand_reference.py", cases, {test::ramp_image(16, 9, -0.1f, 1.1f)}, 2e-6f));
}

TEST_F(FilmExpandTest, NeutralPointsKeepTheColourAndBlacksCutTheShadows) {
  FilmExpandKernel kernel(queue, State{}, nullptr, nullptr, true);
  const Image frame = test::ramp_image(16, 9);
  EXPECT_TRUE(test::images_near(run(kernel, frame), frame, 1e-6f));
  State state;
  state.expand.blacks.value = 10.0f;
  kernel.set_state(state);
  const Image cut = run(kernel, frame);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    // Pixels are interleaved RGBA, so every fourth float is alpha.
    if (i % 4 == 3) {
      EXPECT_EQ(cut.pixels[i], frame.pixels[i]);  // alpha kept
    } else if (frame.pixels[i] <= 0.1f) {
      EXPECT_EQ(cut.pixels[i], 0.0f);
    }
  }
}

// The user ranges of blacks (-20..30) and whites (30..120) meet at 30.
TEST_F(FilmExpandTest, EqualBlackAndWhitePointsMakeAThreshold) {
  State state;
  state.expand.blacks.value = 30.0f;
  state.expand.whites.value = 30.0f;
  FilmExpandKernel kernel(queue, state, nullptr, nullptr, true);
  const float values[] = {0.0f, 0.1f, 0.29f, 0.3f, 0.31f, 0.9f, 1.2f};
  // The step is strict: 0.3, exactly at the points, stays 0 and 0.31 gives 1.
  const float want[] = {0, 0, 0, 0, 1, 1, 1};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const float v = values[i];
    const Image got = run(kernel, test::constant_image(2, 2, v, v, v, 0.5f));
    for (int c = 0; c < 3; ++c) {
      // Coinciding points leave a range of zero width, where a division could yield NaN or
      // infinity.
      ASSERT_TRUE(std::isfinite(got.at(1, 1)[c])) << v;
      EXPECT_EQ(got.at(1, 1)[c], want[i]) << v;
    }
    EXPECT_EQ(got.at(1, 1)[3], 0.5f);
  }
}

}  // namespace
}  // namespace lumidrex
