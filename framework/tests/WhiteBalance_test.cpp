/*
 * Compares WBKernel with a numpy script over several temperature and tint settings, then checks
 * neutral settings directly against the clamped source. The ramps run from -0.2 to 1.3, so values
 * on both sides of the valid range are covered.
 */
#include "lumidrex/framework/effects/WhiteBalance.h"

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

class WhiteBalanceTest : public test::FilmKernelTest {};

TEST_F(WhiteBalanceTest, MatchesNumpyOnColourRamps) {
  // Temperature and tint in user values; a negative temperature takes the steeper factor.
  const std::pair<float, float> cases[] = {{0, 0}, {-50, 0}, {70, 0}, {0, 40}, {0, -40}, {-100, 100}, {100, -100}};
  State state;
  WBKernel kernel(queue, state, nullptr, nullptr, true);
  const Image source = test::ramp_image(16, 9, -0.2f, 1.3f);
  nlohmann::json params = nlohmann::json::array();
  // Entry i must describe the same settings as cases[i], because prepare() sets the kernel's state
  // by that index.
  for (const auto& [temperature, tint] : cases) params.push_back({{"temperature", temperature}, {"tint", tint}});
  const auto prepare = [&](std::size_t i) {
    state.input.wb.temperature.value = cases[i].first;
    state.input.wb.tint.value = cases[i].second;
    kernel.set_state(state);
  };
  EXPECT_TRUE(matches_reference(kernel, "WhiteBalance_reference.py", params, prepare, {source}, 1e-5f));
  // This call passes no prepare(), so the kernel keeps the last state set above. The last entry of
  // cases therefore has to stay {100, -100}, matching these params.
  EXPECT_TRUE(matches_reference(kernel, "WhiteBalance_reference.py", {{"temperature", 100}, {"tint", -100}},
                                {test::ramp_image(5, 7)}, 1e-5f, 12, 4));
}

TEST_F(WhiteBalanceTest, NeutralSettingsAlmostKeepTheColourAndClampIt) {
  State state;
  WBKernel kernel(queue, state, nullptr, nullptr, true);
  const Image source = test::ramp_image(8, 8, -0.2f, 1.3f);
  const Image got = run(kernel, source);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Neutral settings come only within 2e-3 of the clamped input, while alpha below must
        // match exactly.
        const float in = std::clamp(source.at(x, y)[c], 0.0f, 1.0f);
        EXPECT_NEAR(got.at(x, y)[c], in, 2e-3f) << x << "," << y;
        EXPECT_GE(got.at(x, y)[c], 0.0f);
        EXPECT_LE(got.at(x, y)[c], 1.0f);
      }
      EXPECT_EQ(got.at(x, y)[3], source.at(x, y)[3]);
    }
  }
}

}  // namespace
}  // namespace lumidrex
