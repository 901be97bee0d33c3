/*
 * Checks the vignette kernel against a Python reference and against properties that need no
 * reference: roundness, clamping and the effect of opacity. A Look holds one set of user values
 * and writes them both to the State the kernel reads and to the JSON the reference reads. A field
 * added to Look therefore has to go into both apply and params, or the two sides would compute
 * different pictures.
 */
#include "lumidrex/film/effects/Vignette.h"

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

// User values of the vignette record.
struct Look {
  float middle = 50, half_width = 100, exposure = -0.25f, x = 0, y = 0, ratio = 0, opacity = 100;
  bool mask_view = false, in_progress = false;

  void apply(State& state) const {
    auto& v = state.vignette_options;
    v.gradient.first.value = middle;
    v.gradient.second.value = half_width;
    v.exposure.value = exposure;
    v.position.coord = math::float2{x, y};
    v.ratio.value = ratio;
    v.opacity.value = opacity;
    v.mask_view.mode = mask_view;
    v.position.in_progress = in_progress;
  }
  nlohmann::json params() const {
    return {{"middle", middle}, {"half_width", half_width}, {"exposure", exposure}, {"center", {x, y}},
            {"ratio", ratio},   {"opacity", opacity},       {"mask_view", mask_view}, {"in_progress", in_progress}};
  }
};

class VignetteTest : public test::FilmKernelTest {
 protected:
  Image run_look(const Look& look, const Image& source) {
    // The look goes into the State before the kernel is constructed from it.
    State state;
    look.apply(state);
    VignetteKernel kernel(queue, state, nullptr, nullptr, true);
    return run(kernel, source);
  }
};

TEST_F(VignetteTest, MatchesNumpyOnColourRamps) {
  Look defaults;
  Look hard = defaults;
  hard.half_width = 0;  // a hard circle at the middle distance
  Look corner = defaults;
  corner.x = corner.y = -1;  // the outer corner of pixel (0, 0)
  corner.exposure = -2;
  Look wide = defaults;
  wide.ratio = 60;
  wide.middle = 30;
  wide.half_width = 20;
  wide.exposure = 1.5f;
  // Copied from wide, so it keeps middle 30, half_width 20 and exposure 1.5 and changes only the
  // fields set below.
  Look tall = wide;
  tall.ratio = -45;
  tall.opacity = 40;
  tall.x = 0.5f;
  Look shown = defaults;
  shown.mask_view = true;
  Look placing = wide;
  placing.in_progress = true;

  VignetteKernel kernel(queue, State{}, nullptr, nullptr, true);
  const std::vector<Look> looks = {defaults, hard, corner, wide, tall, shown, placing};
  EXPECT_TRUE(matches_reference(kernel, "Vignette_reference.py", looks, {test::ramp_image(24, 14, 0.05f, 0.95f)}, 1e-5f));
  EXPECT_TRUE(matches_reference(kernel, "Vignette_reference.py", std::vector{placing}, {test::ramp_image(9, 6)}, 1e-5f,
                                20, 10));
}

// With ratio 0 the falloff is a circle in pixels, whatever the frame's aspect ratio.
TEST_F(VignetteTest, RatioZeroIsRoundOnAnyAspect) {
  Look look;
  look.middle = 20;
  look.half_width = 15;
  look.exposure = -2;
  for (const auto& [w, h] : {std::pair{64, 16}, std::pair{16, 48}, std::pair{30, 30}}) {
    // The source is one flat colour, so any variation in the output comes from the vignette.
    const Image got = run_look(look, test::constant_image(w, h, 0.8f, 0.6f, 0.4f, 1.0f));
    const int cx = w / 2, cy = h / 2;
    // Guards against an empty success: a vignette that did nothing would also pass the symmetry
    // check.
    bool darkened = false;
    // The shorter side limits the walk: at 64 x 16, k runs from 0 to 7 and cy + k ends at 15, the
    // last row.
    for (int k = 0; k < std::min(w, h) / 2; ++k) {
      // Pixel centres k + 0.5 pixels right of and below the centre.
      EXPECT_NEAR(got.at(cx + k, cy)[0], got.at(cx, cy + k)[0], 1e-5f) << w << "x" << h << " at " << k;
      darkened |= got.at(cx + k, cy)[0] < 0.79f;
    }
    EXPECT_TRUE(darkened) << w << "x" << h;
  }
}

TEST_F(VignetteTest, NeutralExposureOnlyClampsAndOpacityZeroKeepsTheSource) {
  // The ramp leaves [0, 1] at both ends, so clamped and untouched output can be told apart.
  const Image source = test::ramp_image(10, 6, -0.3f, 1.4f);
  Look neutral;
  neutral.exposure = 0;
  Image got = run_look(neutral, source);
  // The normal blend at opacity 1 composites an opaque result.
  for (std::size_t i = 0; i < got.pixels.size(); ++i)
    ASSERT_NEAR(got.pixels[i], i % 4 == 3 ? 1.0f : std::clamp(source.pixels[i], 0.0f, 1.0f), 1e-6f) << i;
  Look off;
  // A strong exposure, so that only the zero opacity can account for an unchanged picture.
  off.exposure = -2;
  off.opacity = 0;
  got = run_look(off, source);
  // Exact equality covers out-of-range colours and alpha too: unlike the neutral look, opacity 0
  // neither clamps nor makes the result opaque.
  EXPECT_EQ(got.pixels, source.pixels);
}

TEST_F(VignetteTest, CarriesTheOverscanMaskMixIn) {
  State state;
  VignetteKernel kernel(queue, state, nullptr, nullptr, true);
  // Compiles only while VignetteKernel can be used as an OverscanMask; no mask has been set, so
  // the getter returns null.
  OverscanMask& mix_in = kernel;
  EXPECT_EQ(mix_in.get_overscan_mask(), nullptr);
}

}  // namespace
}  // namespace lumidrex
