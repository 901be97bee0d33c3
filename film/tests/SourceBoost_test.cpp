#include "lumidrex/film/effects/SourceBoost.h"

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

// User values of the developer record and the exposure compensation.
struct Boost {
  bool enabled;
  float exposure, contrast, midtone_point, color_contrast, color_boost;

  void apply(State& state) const {
    auto& developer = state.input.developer;
    developer.enabled = enabled;
    developer.contrast.value = contrast;
    developer.midtone_point.value = midtone_point;
    developer.color_contrast.value = color_contrast;
    developer.color_boost.value = color_boost;
    state.input.camera.exposure.compensation = exposure;
  }
  nlohmann::json params() const {
    return {{"enabled", enabled},         {"exposure", exposure},       {"contrast", contrast},
            {"midtone_point", midtone_point}, {"color_contrast", color_contrast}, {"color_boost", color_boost}};
  }
};

class SourceBoostTest : public test::FilmKernelTest {};

TEST_F(SourceBoostTest, MatchesNumpyOnColourRamps) {
  // The inverse curves are defined on [0, 1]; without the developer, values outside show the clamp.
  const std::vector<Boost> clamp_only = {
      {false, 0.0f, 0, 0, 100, 0},   // developer off: the clamp alone
      {false, 1.0f, 0, 0, 100, 0},   // one stop up
      {false, -1.0f, 0, 0, 100, 0},  // one stop down
  };
  const std::vector<Boost> developed = {
      {true, 0.0f, 0, 0, 100, 0},          // contrast and boost 0: the curves are skipped
      {true, 0.0f, 40, -20, 100, 30},      // per-channel curve, more chroma
      {true, 0.5f, -60, 30, 0, -50},       // flatter luma only, less chroma
      {true, 0.0f, 80, -50, 60, 100},      // centre at 1
      {true, -0.25f, -100, 50, 30, -100},  // centre at 0, inverse curves at full strength
  };
  SourceBoost kernel(queue, State{}, nullptr, nullptr, true);
  EXPECT_TRUE(matches_reference(kernel, "SourceBoost_reference.py", clamp_only, {test::ramp_image(16, 9, -0.2f, 1.3f)},
                                1e-5f));
  EXPECT_TRUE(matches_reference(kernel, "SourceBoost_reference.py", developed, {test::ramp_image(16, 9)}, 1e-5f));
  // Another destination size resamples the source bilinearly.
  EXPECT_TRUE(matches_reference(kernel, "SourceBoost_reference.py", std::vector{developed[4]}, {test::ramp_image(6, 5)},
                                1e-5f, 11, 8));
}

// Scene-linear and log footage brings values above 1. With a negative contrast the flatter
// inverse curve is defined only up to 1 / span from its midpoint; past that the curve stays at
// its limit, white, rather than turning black. Inputs 1.01 with the midpoint at 0.5 are still
// on the curve (where an input of 1 gives 0.7162 and 0.9386): their values are typed in from a
// float64 evaluation of the curve.
TEST_F(SourceBoostTest, HighlightsBeyondTheInverseCurvesDomainStayWhite) {
  struct Case {
    float contrast, midtone, input, expected;
  };
  const std::vector<Case> cases = {
      {-100, 0, 1.01f, 0.72142f}, {-100, 0, 1.5f, 1}, {-100, 0, 2, 1},  {-100, 0, 4, 1},
      {-100, 50, 1.01f, 1},       {-100, 50, 1.5f, 1}, {-100, 50, 2, 1}, {-100, 50, 4, 1},
      {-30, 0, 1.01f, 0.94804f},  {-30, 0, 1.5f, 1},   {-30, 0, 2, 1},   {-30, 0, 4, 1},
      {-30, 50, 1.01f, 1},        {-30, 50, 1.5f, 1},  {-30, 50, 2, 1},  {-30, 50, 4, 1},
  };
  for (const Case& c : cases) {
    State state;
    Boost{true, 0.0f, c.contrast, c.midtone, 100, 0}.apply(state);
    SourceBoost kernel(queue, state, nullptr, nullptr, true);
    const Image got = run(kernel, test::constant_image(2, 2, c.input, c.input, c.input, 1.0f));
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_NEAR(got.at(1, 1)[ch], c.expected, 1e-4f)
          << "contrast " << c.contrast << ", midtone " << c.midtone << ", input " << c.input;
  }
  // A grey ramp from 0 to 4 never falls back as it rises.
  Image ramp(401, 1);
  for (int x = 0; x <= 400; ++x) std::fill(ramp.at(x, 0), ramp.at(x, 0) + 4, static_cast<float>(x) / 100.0f);
  for (const float contrast : {-100.0f, -30.0f})
    for (const float midtone : {-50.0f, 0.0f, 50.0f}) {
      State state;
      Boost{true, 0.0f, contrast, midtone, 100, 0}.apply(state);
      SourceBoost kernel(queue, state, nullptr, nullptr, true);
      const Image got = run(kernel, ramp);
      for (int x = 1; x <= 400; ++x)
        ASSERT_GE(got.at(x, 0)[1], got.at(x - 1, 0)[1])
            << "contrast " << contrast << ", midtone " << midtone << ", input " << x / 100.0f;
    }
}

TEST_F(SourceBoostTest, ExposureStopsDoubleAndHalveBeforeTheClampAndAlphaIsKept) {
  State state;
  const Image source = test::constant_image(3, 2, 0.3f, 0.45f, 0.6f, 0.5f);
  for (const auto& [stops, expected] : {std::pair{1.0f, std::array{0.6f, 0.9f, 1.0f}},
                                        std::pair{-1.0f, std::array{0.15f, 0.225f, 0.3f}}}) {
    state.input.camera.exposure.compensation = stops;
    SourceBoost kernel(queue, state, nullptr, nullptr, true);
    const Image got = run(kernel, source);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got.at(2, 1)[c], expected[c], 1e-6f) << stops;
    EXPECT_EQ(got.at(2, 1)[3], 0.5f);
  }
}

}  // namespace
}  // namespace lumidrex
