/*
 * Checks the kernel that marks clipped pixels: blue at or below a low threshold, red at or above a
 * high one, other pixels unchanged. One test compares whole ramps with a Python reference for
 * several threshold pairs, the other probes single greys right at the limits.
 */
#include "lumidrex/film/effects/ClippingColors.h"

#include <cmath>

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

class ClippingColorsTest : public test::FilmKernelTest {
 protected:
  static nlohmann::json params(const ClippingColorsKernel::Options& o) { return {{"low", o.low}, {"high", o.high}}; }
};

TEST_F(ClippingColorsTest, MatchesNumpyOnColourRamps) {
  const Image image = test::stacked({test::ramp_image(20, 12, -0.1f, 1.1f), test::ramp_image(20, 4, 0.2f, 0.9f)});
  const std::vector<ClippingColorsKernel::Options> cases = {
      ClippingColorsKernel::Options::from(State{}.output.clipping_colors), {0.25f, 0.75f}, {0.6f, 0.4f}};
  // Built without options, the kernel starts at 0 and 1, not at the 5/255 and 250/255 that a
  // default State yields.
  ClippingColorsKernel kernel(queue, nullptr, nullptr, true);
  EXPECT_EQ(kernel.get_options().low, 0.0f);
  EXPECT_EQ(kernel.get_options().high, 1.0f);
  nlohmann::json all = nlohmann::json::array();
  for (const auto& c : cases) all.push_back(params(c));
  // The callback picks cases[i] for the i-th entry of the JSON array, so both lists must keep the
  // same order. The tolerance is zero because a pixel is either a fixed colour or the untouched
  // source.
  EXPECT_TRUE(matches_reference(kernel, "ClippingColors_reference.py", all,
                                [&](std::size_t i) { kernel.set_options(cases[i]); }, {image}, 0.0f));
}

TEST_F(ClippingColorsTest, ExactThresholdsAreClipped) {
  const float low = 5.0f / 255, high = 250.0f / 255;
  struct Case {
    float grey;
    float r, g, b;  // expected colour; NaN keeps the grey
  };
  // NaN works as a marker because no expected colour is NaN; it has to be found with isnan, as NaN
  // never compares equal to itself.
  const float keep = NAN;
  // Both limits are inclusive: low itself turns blue, while the next float above it stays grey,
  // and likewise just below high.
  const std::vector<Case> cases = {{low, 0, 0, 1},
                                   {high, 1, 0, 0},
                                   {std::nextafter(low, 1.0f), keep, keep, keep},
                                   {std::nextafter(high, 0.0f), keep, keep, keep},
                                   {0.5f, keep, keep, keep},
                                   {-0.1f, 0, 0, 1},
                                   {1.5f, 1, 0, 0}};
  ClippingColorsKernel kernel(queue, ClippingColorsKernel::Options::from(State{}.output.clipping_colors), nullptr,
                              nullptr, true);
  EXPECT_EQ(kernel.get_options().low, low);
  EXPECT_EQ(kernel.get_options().high, high);
  for (const Case& c : cases) {
    const Image got = run(kernel, test::constant_image(2, 1, c.grey, c.grey, c.grey, 0.6f));
    const float want[3] = {c.r, c.g, c.b};
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(got.at(1, 0)[ch], std::isnan(want[ch]) ? c.grey : want[ch]) << c.grey;
    EXPECT_EQ(got.at(1, 0)[3], 0.6f);
  }
  // A low threshold above the high one: between them blue, as the low test comes first.
  kernel.set_options({0.6f, 0.4f});
  EXPECT_EQ(run(kernel, test::constant_image(1, 1, 0.5f, 0.5f, 0.5f, 1.0f)).pixels,
            (std::vector<float>{0, 0, 1, 1}));
}

}  // namespace
}  // namespace lumidrex
