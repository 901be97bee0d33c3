// Scan grain: the noise scale and pre-blur radius; the grain's statistics measured by numpy.

#include "lumidrex/film/effects/ScanGrain.h"

#include <cmath>

#include "FilmKernelFixture.h"
#include "GrainStatistics.h"

namespace lumidrex {
namespace {

using test::Image;

TEST(ScanGrainSizes, NoiseScaleFollowsTheFrameAndRadiusOfTheDefaults) {
  states::Grain grain;
  EXPECT_FLOAT_EQ(ScanGrainKernel::noise_scale(1920, 1080, grain), 2.4f);
  EXPECT_FLOAT_EQ(ScanGrainKernel::noise_scale(3840, 2160, grain), 4.8f);
  // The height ratio to a 1920 x 1080 frame is 1 and the width ratio 0.5625; the larger one
  // counts, so the result equals that of the full frame.
  EXPECT_FLOAT_EQ(ScanGrainKernel::noise_scale(1080, 1080, grain), 2.4f);  // the larger ratio
  const float e = FilmGrainKernel::canvas_scale(1920, 1080, grain.canvas_size);
  EXPECT_NEAR(ScanGrainKernel::grain_radius(grain, e), 0.90475f, 1e-5f);
  grain.scale.value = 48;
  EXPECT_FLOAT_EQ(ScanGrainKernel::noise_scale(1920, 1080, grain), 4.8f);
  grain.scale.value = 1;
  grain.resolution_factor.value = 110;
  // Compared exactly: with this fine a grain the radius ends at 0, not at a small or negative
  // value.
  EXPECT_EQ(ScanGrainKernel::grain_radius(grain, e), 0.0f);
}

class ScanGrainTest : public test::FilmKernelTest {
 protected:
  // 1080 rows: the frame's noise scale is that of a 1920 x 1080 frame.
  static constexpr int kWidth = 64, kHeight = 1080;

  // Each render gets a fresh timer of its own, so equal seeds give equal random sequences whatever
  // ran before.
  Image render(ScanGrainKernel& kernel, const Image& frame, std::uint32_t seed) const {
    kernel.set_timer(std::make_shared<GrainTimer>(seed));
    return run(kernel, frame);
  }

  // Renders one flat grey picture per look, all with the same seed, so that differences come from
  // the settings alone. Result i belongs to looks[i].
  std::vector<test::GrainStatistics> flat_statistics(const std::vector<std::function<void(states::Grain&)>>& looks,
                                                     float alpha = 1.0f) const {
    const Image grey = test::constant_image(kWidth, kHeight, 0.5f, 0.5f, 0.5f, alpha);
    std::vector<Image> out;
    for (const auto& change : looks) {
      State state;
      // The look is applied before the kernel is constructed from the State.
      change(state.grain_options);
      ScanGrainKernel kernel(queue, state, nullptr, nullptr, true);
      out.push_back(render(kernel, grey, 8));
    }
    return test::grain_statistics(out);
  }
};

// On a flat picture every pixel has one timer, so the noise lattice shows: scale 2.4 and 4.8
// pixels. Written alpha is always 1.
TEST_F(ScanGrainTest, NoiseIsNeutralOpaqueAndSizedByScale) {
  // The input alpha of 0.3 makes the alpha check meaningful: a kernel that passed alpha through
  // would not give 1.
  const auto s = flat_statistics({[](auto&) {}, [](auto& g) { g.scale.value = 48; }}, 0.3f);
  for (const auto& image : s) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(image.mean[c], 0.5f, 0.02f) << c;
    EXPECT_EQ(image.mean[3], 1.0f);
    EXPECT_EQ(image.deviation[3], 0.0f);
  }
  // 4.8 / 2.4 = 2. The length is measured from noise, hence the wide band of 1.6 to 2.4.
  EXPECT_NEAR(s[1].length / s[0].length, 2.0, 0.4);
}

TEST_F(ScanGrainTest, VarianceRisesWithAmount) {
  const auto s = flat_statistics({[](auto& g) { g.amount.value = 0; }, [](auto& g) { g.amount.value = 50; },
                                  [](auto& g) { g.amount.value = 100; }});
  EXPECT_GT(s[0].deviation[0], 0.002f);  // amount 0 passes 0.1: some grain remains
  // Growth is tested by ratio: at least half as much again from 0 to 50, then a fifth more up to
  // 100.
  EXPECT_GT(s[1].deviation[0], s[0].deviation[0] * 1.5f);
  EXPECT_GT(s[2].deviation[0], s[1].deviation[0] * 1.2f);
}

TEST_F(ScanGrainTest, ColourSetsHowFarGreenAndBlueAreTheirOwn) {
  // Two different settings: color 0 makes the three channels move together, while is_colored =
  // false leaves them nearly uncorrelated. Go by these results, not by the flag's name.
  const auto s = flat_statistics({[](auto& g) { g.color.value = 0; }, [](auto& g) { g.is_colored = false; }});
  EXPECT_GT(s[0].red_green, 0.9999f);
  EXPECT_GT(s[0].red_blue, 0.9999f);
  EXPECT_LT(std::fabs(s[1].red_green), 0.3f);
  EXPECT_LT(std::fabs(s[1].red_blue), 0.3f);
}

}  // namespace
}  // namespace lumidrex
