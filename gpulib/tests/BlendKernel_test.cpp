/*
 * Checks BlendKernel's output pixel by pixel against a Python reference script, hand-computed
 * colours and ResampleKernel. Images are flat float vectors, four values per pixel, so value i
 * belongs to pixel i / 4 and channel i % 4. Most tests go through the fixture's run(), which
 * uploads the inputs, blends once and reads the destination back. Tests that change a kernel
 * between launches or need an overlay of another size build it themselves.
 */
#include "lumidrex/gpu/BlendKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

#include "ProgramFixture.h"
#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/gpu/kernels/types.h"

namespace lumidrex {
namespace {

using test::pixels_of;
using test::texture;

using Pixels = std::vector<float>;

// Lets the tests pass vectors; an empty one becomes a null data pointer, as used for destinations
// that the kernel will fill.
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
    // Unsigned arithmetic wraps modulo 2^32 by definition, so a seed yields the same sequence on
    // every platform.
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. A state of 0x80000000
    // becomes 8388608, half of 16777216, and so gives the midpoint of lo and hi.
    return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
  }
};

// The count is in pixels, not floats. Alpha has its own lower bound, and an alpha_lo of 1 makes
// every pixel opaque.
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

TEST_F(Blend, EveryModeWithAndWithoutMaskMatchesNumpy) {
  constexpr int w = 7, h = 5;
  // Colours partly outside [0, 1] (clipcolor's two corrections) and alphas below 1.
  Pixels base = random_pixels(w * h, 11, -0.2f, 1.3f, 0.0f);
  Pixels overlay = random_pixels(w * h, 23, -0.1f, 1.2f, 0.0f);
  Pixels mask = random_pixels(w * h, 37, 0.0f, 1.0f, 0.0f);
  // A transparent base under a mask of alpha 0: the Normal divisor falls back to 1.
  base[3] = 0.0f;
  mask[3] = 0.0f;
  // A mask that keeps the base's red and blue; opaque pixels both sides.
  mask[4] = mask[6] = 0.0f;
  // Index 7 is the alpha of pixel 1 (1 * 4 + 3), the same pixel whose red and blue the mask has
  // just switched off.
  base[7] = overlay[7] = 1.0f;

  struct Case {
    int mode;
    float opacity;
    bool masked;
  };
  std::vector<Case> cases;
  // Counts through the modes by value, so the constants from Normal to Subtract must stay
  // consecutive. Each mode gets four cases: two opacities, with and without the mask.
  for (int mode = QVRT_Normal; mode <= QVRT_Subtract; ++mode)
    for (float opacity : {1.0f, 0.5f})
      for (bool masked : {false, true}) cases.push_back({mode, opacity, masked});

  std::ostringstream in;
  // Nine significant digits are enough for a float to survive the trip through text unchanged, so
  // both sides blend the same inputs.
  in.precision(9);
  in << w << ' ' << h << ' ' << cases.size() << '\n';
  // The order of the images, and of the cases after them, is the input format the script reads.
  // The mask is sent even though half the cases ignore it.
  for (const Pixels* image : {&base, &overlay, &mask}) {
    for (float v : *image) in << v << ' ';
    in << '\n';
  }
  for (const auto& c : cases) in << c.mode << ' ' << c.opacity << ' ' << (c.masked ? 1 : 0) << '\n';
  // Starts as a failure value, so the check below cannot pass unless the run sets the code to 0.
  int code = -1;
  const std::string out = test::run_capture(
      {test::python(), std::string(LUMIDREX_TEST_SOURCE_DIR) + "/blend_reference.py"}, in.str(), &code);
  ASSERT_EQ(code, 0) << out;

  std::istringstream reference(out);
  // The output is one stream of expected values in case order, 7 * 5 * 4 = 140 per case.
  // Assertions stop at the first mismatch or at a missing value, since later reads would no longer
  // line up.
  for (const auto& c : cases) {
    const Pixels got = run(w, h, base, overlay, c.masked ? &mask : nullptr, c.opacity, c.mode);
    for (std::size_t i = 0; i < got.size(); ++i) {
      float expected = 0.0f;
      ASSERT_TRUE(reference >> expected);
      ASSERT_NEAR(got[i], expected, 2e-5f) << "mode " << c.mode << " opacity " << c.opacity << " mask "
                                           << c.masked << " pixel " << i / 4 << " channel " << i % 4;
    }
  }
}

TEST_F(Blend, OpacityActsInCompositingAndAgainInTheFinalMix) {
  const Pixels base = constant(3, 2, 0.2f, 0.6f, 1.0f, 1.0f), overlay = constant(3, 2, 0.8f, 0.0f, 0.4f, 1.0f);
  struct Case {
    int mode;
    float opacity;
    float r, g, b, a;
  } const cases[] = {
      {QVRT_Normal, 1.0f, 0.8f, 0.0f, 0.4f, 1.0f},
      {QVRT_Normal, 0.5f, 0.35f, 0.45f, 0.85f, 1.0f},  // 0.75 base + 0.25 overlay
      {QVRT_Mix, 0.5f, 0.35f, 0.45f, 0.85f, 1.0f},     // the default mask samples to 1
      {QVRT_Add, 1.0f, 1.0f, 0.6f, 1.0f, 1.0f},
      {QVRT_Subtract, 1.0f, 0.0f, 0.6f, 0.6f, 1.0f},
  };
  for (const auto& c : cases) {
    const Pixels got = run(3, 2, base, overlay, nullptr, c.opacity, c.mode);
    for (std::size_t i = 0; i < got.size(); i += 4) {
      EXPECT_NEAR(got[i], c.r, 1e-6f) << c.mode;
      EXPECT_NEAR(got[i + 1], c.g, 1e-6f) << c.mode;
      EXPECT_NEAR(got[i + 2], c.b, 1e-6f) << c.mode;
      EXPECT_NEAR(got[i + 3], c.a, 1e-6f) << c.mode;
    }
  }
}

TEST_F(Blend, AddClampsAndLuminosityKeepsABaseOfTheSameLuma) {
  // Add 0.8 + 0.5 is 1; a base above 1 is clamped to 1 as well.
  Pixels got = run(1, 1, {0.8f, 1.5f, 0.1f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, nullptr, 1.0f, QVRT_Add);
  EXPECT_FLOAT_EQ(got[0], 1.0f);
  EXPECT_FLOAT_EQ(got[1], 1.0f);
  EXPECT_NEAR(got[2], 0.6f, 1e-6f);

  const float r = 0.7f, g = 0.2f, b = 0.4f;
  // About 0.3723. The three factors add up to 1, so a grey overlay of this value has the same luma
  // as the base, and taking over its luminosity must change nothing.
  const float l = 0.299f * r + 0.587f * g + 0.114f * b;
  got = run(1, 1, {r, g, b, 1.0f}, {l, l, l, 1.0f}, nullptr, 1.0f, QVRT_Luminosity);
  EXPECT_NEAR(got[0], r, 1e-6f);
  EXPECT_NEAR(got[1], g, 1e-6f);
  EXPECT_NEAR(got[2], b, 1e-6f);
  EXPECT_EQ(got[3], 1.0f);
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

// Red and blue have mask 0 and stay at the base's 0.1 and 0.3, while green has mask 1 and takes
// the overlay's 0.8. The mask thus acts per channel, not per pixel.
TEST_F(Blend, MaskChannelOfZeroKeepsTheBase) {
  const Pixels base = constant(4, 3, 0.1f, 0.2f, 0.3f, 1.0f), overlay = constant(4, 3, 0.9f, 0.8f, 0.7f, 1.0f);
  const Pixels mask = constant(4, 3, 0.0f, 1.0f, 0.0f, 1.0f);
  const Pixels got = run(4, 3, base, overlay, &mask, 1.0f, QVRT_Normal);
  for (std::size_t i = 0; i < got.size(); i += 4) {
    EXPECT_FLOAT_EQ(got[i], 0.1f);
    EXPECT_FLOAT_EQ(got[i + 1], 0.8f);
    EXPECT_FLOAT_EQ(got[i + 2], 0.3f);
  }
}

// Blends a 5x3 overlay onto a 9x7 base and compares it with ResampleKernel scaling the same
// texture, so both must sample alike in each mode.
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
    // Waits for completion, because the pixels are read back on the next line.
    ResampleKernel(queue, small, resampled, mode, true).process();
    const Pixels got = pixels_of(destination), want = pixels_of(resampled);
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-5f) << "mode " << mode << " at " << i;
  }
}

// Reuses one kernel: white over black gives 1, then 0.5 * 0.5 = 0.25 after the opacity change,
// then 0.125 once the overlay is halved as well. The last value also shows that the new opacity
// persists.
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
  // The values just outside 0 to 3, the range ResampleKernel::kernel_name() accepts. The refusal
  // comes from the constructor, whereas a missing overlay is accepted there and throws only in
  // process().
  for (int mode : {-1, 4}) {
    EXPECT_THROW(BlendKernel(queue, t, t, t, nullptr, 1.0f, QVRT_Normal, mode, true), std::invalid_argument);
  }
  BlendKernel without_overlay(queue, t, texture(queue, 2, 2, {}), nullptr, nullptr, 1.0f, QVRT_Normal,
                              QVRT_Bilinear, true);
  EXPECT_THROW(without_overlay.process(), std::runtime_error);
}

}  // namespace
}  // namespace lumidrex
