// The four resampling filters against an independent reference (cv2.remap reads at the
// same shifted positions, weights in numpy).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>

#include "lumidrex/core/kernels/types.h"
#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using test::pixels_of;
using test::texture;

// Appends the raw bytes of a value, so its size and byte order are those of the host type. Callers
// convert to std::int32_t first to give the script fixed four-byte fields.
template <class T>
void put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

class Resample : public test::QueueFixture {};

TEST_F(Resample, FourFiltersMatchTheRemapReference) {
  const int sw = 23, sh = 17;
  std::vector<float> source(sw * sh * 4);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> d(0.0f, 1.0f);
  for (auto& v : source) v = d(rng);
  const auto src = texture(queue, sw, sh, source.data());

  struct Case {
    int w, h, mode;
  };
  // Five sizes times four modes make 20 cases, checked further down in the order they are pushed
  // here.
  std::vector<Case> cases;
  // Up, down, the same size (still filtered, with the shift) and one-pixel axes.
  for (const auto& [w, h] : {std::pair{37, 29}, std::pair{11, 8}, std::pair{sw, sh}, std::pair{1, 9}, std::pair{9, 1}})
    for (int mode : {QVRT_Bilinear, QVRT_Bicubic, QVRT_Smooth_Bicubic, QVRT_BoxAverage}) cases.push_back({w, h, mode});

  // The script's input is a case count, then for each case five int32 (source width and height,
  // target width and height, mode) and the whole source frame again. With 23x17 pixels that is 20
  // + 6256 bytes a case.
  std::string input;
  put(input, static_cast<std::int32_t>(cases.size()));
  for (const auto& c : cases) {
    for (std::int32_t v : {sw, sh, c.w, c.h, c.mode}) put(input, v);
    input.append(reinterpret_cast<const char*>(source.data()), source.size() * 4);
  }
  int code = -1;
  const std::string output = test::run_capture(
      {test::python(), std::string(LUMIDREX_TESTING_DIR) + "/scripts/resample_reference.py"}, input, &code);
  ASSERT_EQ(code, 0);

  std::size_t offset = 0;
  int compared = 0;
  for (const auto& c : cases) {
    const std::size_t n = static_cast<std::size_t>(c.w) * c.h;
    // A case's answer takes 20 bytes a pixel, but not interleaved: first all the colours (16 bytes
    // each), then all the masks (one float each). For 37x29, n is 1073, the masks start 17168
    // bytes in and the next case 21460 bytes in. The size check has to come before the copies,
    // which would otherwise read past a short output.
    ASSERT_LE(offset + n * 20, output.size());
    std::vector<float> expected(n * 4), mask(n);
    std::memcpy(expected.data(), output.data() + offset, n * 16);
    std::memcpy(mask.data(), output.data() + offset + n * 16, n * 4);
    offset += n * 20;

    const auto dst = texture(queue, c.w, c.h);
    ResampleKernel kernel(queue, src, dst, c.mode, true);
    EXPECT_EQ(kernel.get_kernel_name(), ResampleKernel::kernel_name(c.mode));
    kernel.process();
    const auto got = pixels_of(dst);
    for (std::size_t p = 0; p < n; ++p) {
      // A zero mask marks a position the reference gives no answer for, so it is neither compared
      // nor counted.
      if (mask[p] == 0.0f) continue;
      ++compared;
      for (int ch = 0; ch < 4; ++ch)
        ASSERT_NEAR(got[p * 4 + ch], expected[p * 4 + ch], 2e-5f)
            << "mode " << c.mode << " " << c.w << "x" << c.h << " pixel (" << p % c.w << ", " << p / c.w
            << ") channel " << ch;
    }
  }
  // Output left over after the last case means that the script and this loop disagree on the
  // layout.
  EXPECT_EQ(offset, output.size());
  // The cases hold 6280 target pixels together; the bound of 4292 keeps a mostly zero mask from
  // passing the test with little compared.
  EXPECT_GT(compared, 4 * 29 * 37);  // box average skips only a few edge positions
}

TEST_F(Resample, BilinearOntoItselfMixesATenthOfThePreviousPixel) {
  // Red rises by x, green by y: each axis alone shows the shift.
  const int w = 5, h = 4;
  std::vector<float> source(w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float* p = &source[(y * w + x) * 4];
      p[0] = static_cast<float>(x * x);
      p[1] = static_cast<float>(10 * y);
      p[2] = 0.5f;
      p[3] = 0.25f;
    }
  const auto src = texture(queue, w, h, source.data()), dst = texture(queue, w, h);
  ResampleKernel(queue, src, dst, QVRT_Bilinear, true).process();
  const auto got = pixels_of(dst);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float* p = &got[(y * w + x) * 4];
      // At x = 2 red is 0.1 * 1 + 0.9 * 4 = 3.7; at y = 3 green is 0.1 * 20 + 0.9 * 30 = 29.
      const float red = x == 0 ? 0.0f : 0.1f * (x - 1) * (x - 1) + 0.9f * x * x;
      const float green = y == 0 ? 0.0f : 0.1f * 10 * (y - 1) + 0.9f * 10 * y;
      EXPECT_NEAR(p[0], red, 1e-5f) << x << "," << y;
      EXPECT_NEAR(p[1], green, 1e-5f) << x << "," << y;
      // The constant channels must hold on the first row and column too, so the shifted read there
      // may not mix in zeros from outside the image.
      EXPECT_NEAR(p[2], 0.5f, 1e-6f);
      EXPECT_NEAR(p[3], 0.25f, 1e-6f);
    }
  // Box average always writes alpha 1.
  ResampleKernel(queue, src, dst, QVRT_BoxAverage, true).process();
  const auto box = pixels_of(dst);
  for (std::size_t i = 3; i < box.size(); i += 4) ASSERT_EQ(box[i], 1.0f);
}

TEST_F(Resample, PassKernelResamplesBilinearlyOnlyWhenSizesDiffer) {
  std::vector<float> source(9 * 6 * 4);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<float>((i * 37) % 101) / 100.0f;
  const auto src = texture(queue, 9, 6, source.data());
  const auto passed = texture(queue, 14, 4), resampled = texture(queue, 14, 4), same = texture(queue, 9, 6);
  // 9x6 to 14x4 grows one axis and shrinks the other. Both kernels must give exactly the same
  // floats, with no tolerance.
  PassKernel(queue, src, passed, true).process();
  ResampleKernel(queue, src, resampled, QVRT_Bilinear, true).process();
  EXPECT_EQ(pixels_of(passed), pixels_of(resampled));
  // Equal sizes: the pixels themselves, with no shift.
  PassKernel(queue, src, same, true).process();
  EXPECT_EQ(pixels_of(same), source);
}

TEST_F(Resample, ModesOutsideTheTableAreRefused) {
  const auto src = texture(queue, 4, 4), dst = texture(queue, 2, 2);
  for (int mode : {-1, 4, 1000}) {
    EXPECT_THROW(ResampleKernel(queue, src, dst, mode, true), std::invalid_argument) << mode;
    EXPECT_THROW(ResampleKernel::kernel_name(mode), std::invalid_argument) << mode;
  }
  // The literal names matter: the reference test only compares get_kernel_name with kernel_name,
  // which would still agree if both changed together.
  EXPECT_EQ(ResampleKernel::kernel_name(QVRT_Bilinear), "kernel_bilinear");
  EXPECT_EQ(ResampleKernel::kernel_name(QVRT_Bicubic), "kernel_bicubic");
  EXPECT_EQ(ResampleKernel::kernel_name(QVRT_Smooth_Bicubic), "kernel_smooth_bicubic");
  EXPECT_EQ(ResampleKernel::kernel_name(QVRT_BoxAverage), "kernel_box_average");
}

}  // namespace
}  // namespace lumidrex
