#include "lumidrex/gpu/BlendKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "lumidrex/core/kernels/types.h"
#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using test::pixels_of;
using test::texture;

using Pixels = std::vector<float>;

std::shared_ptr<TextureHolder> texture(const void* queue, std::uint64_t w, std::uint64_t h, const Pixels& data) {
  return test::texture(queue, w, h, data.empty() ? nullptr : data.data());
}

Pixels constant(int w, int h, float r, float g, float b, float a) {
  Pixels p;
  for (int i = 0; i < w * h; ++i) p.insert(p.end(), {r, g, b, a});
  return p;
}

// Repeatable values in [lo, hi).
struct Lcg {
  std::uint32_t state;
  float next(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
  }
};

Pixels random_pixels(int count, std::uint32_t seed, float lo, float hi, float alpha_lo) {
  Lcg lcg{seed};
  Pixels p;
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) p.push_back(lcg.next(lo, hi));
    p.push_back(lcg.next(alpha_lo, 1.0f));
  }
  return p;
}

class Blend : public test::QueueFixture {
 protected:
  Pixels run(int w, int h, const Pixels& base, const Pixels& overlay, const Pixels* mask, float opacity, int mode,
             int interpolation = QVRT_Bilinear) {
    const auto destination = texture(queue, w, h, {});
    BlendKernel kernel(queue, texture(queue, w, h, base), destination, texture(queue, w, h, overlay),
                       mask ? texture(queue, w, h, *mask) : nullptr, opacity, mode, interpolation, true);
    kernel.process();
    return pixels_of(destination);
  }
};

// One pixel per case, worked out by hand from the mode definitions. Without a mask the mask
// colour is the opacity p on all four channels; the overlay is first laid over the base by its
// own alpha. r.a is the mask alpha, q its colour, used again in the final mix.
struct HandCase {
  const char* name;
  int mode;
  Pixels base, overlay;
  float opacity;
  Pixels mask;  // empty: no mask
  Pixels expected;
};

const HandCase hand_cases[] = {
    // Normal: a = r.a + b.a (1 - r.a); rgb = (o r.a + b b.a (1 - r.a)) / a, then mixed by q.
    {"normal opaque", QVRT_Normal, {0.2f, 0.6f, 1.0f, 1.0f}, {0.8f, 0.0f, 0.4f, 1.0f}, 1.0f, {},
     {0.8f, 0.0f, 0.4f, 1.0f}},
    // (0.5, 0.3, 0.7) composited, halfway back to the base: 0.75 base + 0.25 overlay.
    {"normal half", QVRT_Normal, {0.2f, 0.6f, 1.0f, 1.0f}, {0.8f, 0.0f, 0.4f, 1.0f}, 0.5f, {},
     {0.35f, 0.45f, 0.85f, 1.0f}},
    // a = 0.5 + 0.5 * 0.5 = 0.75; (0.4 + 0.05, 0.15, 0.2 + 0.25) / 0.75 = (0.6, 0.2, 0.6); halfway back.
    {"normal half over half-transparent base", QVRT_Normal, {0.2f, 0.6f, 1.0f, 0.5f}, {0.8f, 0.0f, 0.4f, 1.0f}, 0.5f,
     {}, {0.4f, 0.4f, 0.8f, 0.75f}},
    {"normal clamps", QVRT_Normal, {0.3f, 0.3f, 0.3f, 1.0f}, {1.5f, -0.5f, 0.5f, 1.0f}, 1.0f, {},
     {1.0f, 0.0f, 0.5f, 1.0f}},
    // Mask (1, 0.5, 0, 0.5): composite (0.5, 0.3, 0.7); red all of it, green half, blue none.
    {"normal masked", QVRT_Normal, {0.2f, 0.6f, 1.0f, 1.0f}, {0.8f, 0.0f, 0.4f, 1.0f}, 1.0f,
     {1.0f, 0.5f, 0.0f, 0.5f}, {0.5f, 0.45f, 1.0f, 1.0f}},
    // Opacity 0.5 scales the mask to (0.5, 0.25, 0, 0.25): composite 0.75 b + 0.25 o = (0.35, 0.45, 0.85).
    {"normal masked half", QVRT_Normal, {0.2f, 0.6f, 1.0f, 1.0f}, {0.8f, 0.0f, 0.4f, 1.0f}, 0.5f,
     {1.0f, 0.5f, 0.0f, 0.5f}, {0.275f, 0.5625f, 1.0f, 1.0f}},

    // Luminosity: lum(base) = 0.2093 + 0.1174 + 0.0456 = 0.3723; + 0.1277 to reach 0.5.
    {"luminosity", QVRT_Luminosity, {0.7f, 0.2f, 0.4f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, 1.0f, {},
     {0.8277f, 0.3277f, 0.5277f, 1.0f}},
    // Halfway by r.a, halfway again by q; the base alpha stays.
    {"luminosity half", QVRT_Luminosity, {0.7f, 0.2f, 0.4f, 0.6f}, {0.5f, 0.5f, 0.5f, 1.0f}, 0.5f, {},
     {0.731925f, 0.231925f, 0.431925f, 0.6f}},
    {"luminosity of the base's own luma", QVRT_Luminosity, {0.7f, 0.2f, 0.4f, 1.0f},
     {0.3723f, 0.3723f, 0.3723f, 1.0f}, 1.0f, {}, {0.7f, 0.2f, 0.4f, 1.0f}},
    // lum 0.3392 + 0.4608 = (1.3608, 0.5608, 0.5608), l 0.8, x 1.3608: 0.8 + (c - 0.8) 0.2 / 0.5608.
    {"luminosity above one", QVRT_Luminosity, {0.9f, 0.1f, 0.1f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, 1.0f, {},
     {1.0f, 0.7146933f, 0.7146933f, 1.0f}},
    // lum 0.3169 + 0.1831 = (1.4831, -0.0169, 0.5831): n < 0 gives (1.4509576, 0, 0.5803831); then
    // x > 1 with x = 1.4831 taken before that correction: 0.5 + (c - 0.5) 0.5 / 0.9831.
    {"luminosity below zero and above one", QVRT_Luminosity, {1.3f, -0.2f, 0.4f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f},
     1.0f, {}, {0.9836525f, 0.2457024f, 0.5408824f, 1.0f}},

    // Color: overlay lum 0.3783 lifted by 0.1217 to the base's 0.5; base alpha stays.
    {"color", QVRT_Color, {0.5f, 0.5f, 0.5f, 0.8f}, {0.6f, 0.3f, 0.2f, 1.0f}, 1.0f, {},
     {0.7217f, 0.4217f, 0.3217f, 0.8f}},
    // Overlay lum 0.5696 lowered by 0.4696: (-0.3696, 0.4304, -0.3696); n < 0: 0.1 + (c - 0.1) 0.1 / 0.4696.
    {"color below zero", QVRT_Color, {0.1f, 0.1f, 0.1f, 1.0f}, {0.1f, 0.9f, 0.1f, 1.0f}, 1.0f, {},
     {0.0f, 0.1703578f, 0.0f, 1.0f}},

    // Mix with the overlay's own alpha: laid over by 0.5 gives (0.5, 0.3, 0.7, 0.75); mixed by 0.5, then q.
    {"mix", QVRT_Mix, {0.2f, 0.6f, 1.0f, 1.0f}, {0.8f, 0.0f, 0.4f, 0.5f}, 0.5f, {}, {0.275f, 0.525f, 0.925f, 0.875f}},
    {"mix half, default mask", QVRT_Mix, {0.2f, 0.6f, 1.0f, 1.0f}, {0.8f, 0.0f, 0.4f, 1.0f}, 0.5f, {},
     {0.35f, 0.45f, 0.85f, 1.0f}},

    // Overlay, r.a = b.a = 1: 2 b < 1 gives 2 o b, else 1 - 2 (1 - b)(1 - o).
    // Red 2 * 0.6 * 0.2; green at 2 b = b.a, where both branches give 0.6; blue 1 - 2 * 0.2 * 0.4.
    {"overlay both branches", QVRT_Overlay, {0.2f, 0.5f, 0.8f, 1.0f}, {0.6f, 0.6f, 0.6f, 1.0f}, 1.0f, {},
     {0.24f, 0.6f, 0.84f, 1.0f}},
    // b.a = 0.5: the branch is chosen by 2 b against b.a, not b against 0.5. Red 0.4: 2 b = 0.8 >= 0.5:
    // 0.5 - 2 * 0.1 * 0.4 + 0.6 * 0.5 = 0.72 (the other branch gives 0.78). Green 0.2: 2 * 0.6 * 0.2 + 0.3.
    // Blue 0.25 at the boundary: 0.5 - 0.2 + 0.3 = 0.6 either way. Alpha 1.
    {"overlay over half-transparent base", QVRT_Overlay, {0.4f, 0.2f, 0.25f, 0.5f}, {0.6f, 0.6f, 0.6f, 1.0f}, 1.0f,
     {}, {0.72f, 0.54f, 0.6f, 1.0f}},
    // r.a = 0.5: red 0.24 + 0.2 * 0.5 = 0.34; green 0.5 - 2 * 0.2 * (-0.1) + 0.8 * 0.5 = 0.94;
    // blue (boundary) 0.5 + 0.1 + 0.25 = 0.85; then halfway back to the base.
    {"overlay half", QVRT_Overlay, {0.2f, 0.8f, 0.5f, 1.0f}, {0.6f, 0.6f, 0.6f, 1.0f}, 0.5f, {},
     {0.27f, 0.87f, 0.675f, 1.0f}},
    // No clamping: 1 - 2 * 0.2 * (-0.5) = 1.2; 2 * (-0.5) * 0.1 = -0.1; boundary 1 - 2 * 0.5 * 0.5.
    {"overlay unclamped", QVRT_Overlay, {0.8f, 0.1f, 0.5f, 1.0f}, {1.5f, -0.5f, 0.5f, 1.0f}, 1.0f, {},
     {1.2f, -0.1f, 0.5f, 1.0f}},

    // Min and max per channel including alpha, mixed by r.a.
    {"min", QVRT_Min, {0.2f, 0.6f, 1.0f, 1.0f}, {0.8f, 0.0f, 0.4f, 0.5f}, 1.0f, {}, {0.2f, 0.3f, 0.7f, 0.75f}},
    {"min half", QVRT_Min, {0.2f, 0.6f, 1.0f, 1.0f}, {0.8f, 0.0f, 0.4f, 1.0f}, 0.5f, {}, {0.2f, 0.45f, 0.85f, 1.0f}},
    {"max", QVRT_Max, {0.2f, 0.6f, 1.0f, 0.5f}, {0.8f, 0.0f, 0.4f, 1.0f}, 1.0f, {}, {0.8f, 0.6f, 1.0f, 1.0f}},
    {"max half", QVRT_Max, {0.2f, 0.6f, 1.0f, 0.5f}, {0.8f, 0.0f, 0.4f, 1.0f}, 0.5f, {}, {0.35f, 0.6f, 1.0f, 0.75f}},

    // Add and subtract clamp the sum and the result; alpha 1.
    {"add", QVRT_Add, {0.8f, 1.5f, 0.1f, 0.5f}, {0.5f, 0.5f, 0.5f, 1.0f}, 1.0f, {}, {1.0f, 1.0f, 0.6f, 1.0f}},
    // (0.5, 0.9, 1) halfway by r.a: (0.35, 0.75, 0.95); halfway again by q.
    {"add half", QVRT_Add, {0.2f, 0.6f, 0.9f, 1.0f}, {0.3f, 0.3f, 0.3f, 1.0f}, 0.5f, {},
     {0.275f, 0.675f, 0.925f, 1.0f}},
    {"subtract", QVRT_Subtract, {0.2f, 0.6f, 1.0f, 1.0f}, {0.8f, 0.0f, 0.4f, 1.0f}, 1.0f, {},
     {0.0f, 0.6f, 0.6f, 1.0f}},
    {"subtract outside the range", QVRT_Subtract, {1.5f, 0.5f, -0.2f, 0.5f}, {0.2f, 0.2f, 0.2f, 1.0f}, 1.0f, {},
     {1.0f, 0.3f, 0.0f, 1.0f}},

    // Any other mode gives the overlay colour with the mask alpha, mixed by q.
    {"unknown mode", 9, {0.2f, 0.6f, 1.0f, 1.0f}, {0.8f, 0.0f, 0.4f, 1.0f}, 0.5f, {}, {0.5f, 0.3f, 0.7f, 0.5f}},
};

TEST_F(Blend, HandWorkedPixelsOfEveryMode) {
  for (const HandCase& c : hand_cases) {
    const Pixels got = run(1, 1, c.base, c.overlay, c.mask.empty() ? nullptr : &c.mask, c.opacity, c.mode);
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-5f) << c.name << ", channel " << i;
  }
}

TEST_F(Blend, GreyOutsideTheRangeStaysFinite) {
  // A grey colour has no spread around its luma: clipcolor leaves it instead of dividing 0 by 0.
  for (const float grey : {-0.25f, 1.75f}) {
    for (const int mode : {QVRT_Luminosity, QVRT_Color}) {
      const Pixels got = run(1, 1, {grey, grey, grey, 1.0f}, {grey, grey, grey, 1.0f}, nullptr, 1.0f, mode);
      for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(got[c])) << grey << " mode " << mode;
    }
  }
}

TEST_F(Blend, OverlayOfAnotherSizeIsSampledWithTheChosenFilter) {
  constexpr int w = 9, h = 7;
  const Pixels overlay = random_pixels(5 * 3, 5, 0.0f, 1.0f, 1.0f);  // opaque
  const auto small = texture(queue, 5, 3, overlay);
  for (int mode = QVRT_Bilinear; mode <= QVRT_BoxAverage; ++mode) {
    // Normal at opacity 1 over an opaque base gives the overlay as the filter samples it.
    const auto destination = texture(queue, w, h, {});
    BlendKernel blend(queue, texture(queue, w, h, constant(w, h, 0.3f, 0.3f, 0.3f, 1.0f)), destination, small,
                      nullptr, 1.0f, QVRT_Normal, mode, true);
    blend.process();
    const auto resampled = texture(queue, w, h, {});
    ResampleKernel(queue, small, resampled, mode, true).process();
    const Pixels got = pixels_of(destination), want = pixels_of(resampled);
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-5f) << "mode " << mode << " at " << i;
  }
}

TEST_F(Blend, SettersApplyToTheNextLaunch) {
  const auto base = texture(queue, 2, 2, constant(2, 2, 0.0f, 0.0f, 0.0f, 1.0f));
  const auto destination = texture(queue, 2, 2, {});
  BlendKernel blend(queue, base, destination, texture(queue, 2, 2, constant(2, 2, 1.0f, 1.0f, 1.0f, 1.0f)), nullptr,
                    1.0f, QVRT_Mix, QVRT_Bilinear, true);
  blend.process();
  EXPECT_FLOAT_EQ(pixels_of(destination)[0], 1.0f);
  blend.set_opacity(0.5f);
  blend.process();
  EXPECT_NEAR(pixels_of(destination)[0], 0.25f, 1e-6f);
  blend.set_overlay(texture(queue, 2, 2, constant(2, 2, 0.5f, 0.5f, 0.5f, 1.0f)));
  blend.process();
  EXPECT_NEAR(pixels_of(destination)[0], 0.125f, 1e-6f);
}

TEST_F(Blend, UnsupportedInterpolationIsRefusedAndAMissingOverlayFails) {
  const auto t = texture(queue, 2, 2, constant(2, 2, 0.5f, 0.5f, 0.5f, 1.0f));
  for (int mode : {-1, 4}) {
    EXPECT_THROW(BlendKernel(queue, t, t, t, nullptr, 1.0f, QVRT_Normal, mode, true), std::invalid_argument);
  }
  BlendKernel without_overlay(queue, t, texture(queue, 2, 2, {}), nullptr, nullptr, 1.0f, QVRT_Normal,
                              QVRT_Bilinear, true);
  EXPECT_THROW(without_overlay.process(), std::runtime_error);
}

}  // namespace
}  // namespace lumidrex
