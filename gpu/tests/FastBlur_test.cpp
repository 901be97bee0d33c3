/*
 * Tests the blur in two layers. The weight maths runs on the host alone, where make_line_weights
 * is checked for sample counts, offsets and total weight. The filter then runs on a device queue,
 * with images moved through the fixture's upload and download, and is compared with its input,
 * with OpenCV's Gaussian and with its own in-place result. A radius r is first reduced to s = r /
 * sqrt(2); large values are halved further and blurred at a lower resolution.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <opencv2/imgproc.hpp>

#include "FilterFixture.h"
#include "lumidrex/gpu/FastBlur.h"

namespace lumidrex {
namespace {

TEST(LineWeights, FoldsTheFilterIntoSamplePairs) {
  // Each side holds the centre tap plus half of the others, taken in pairs, so samples = (taps +
  // 1) / 4. For radius 10, s = 7.07 rounds up to 8, giving 4 * 8 - 1 = 31 taps and 32 / 4 = 8
  // samples.
  const struct {
    int mode;
    float radius;  // reduced radius s
    int samples;
  } cases[] = {{0, 10.f / std::sqrt(2.f), 8},   // 31 taps
               {0, 30.f / std::sqrt(2.f) / 2.f, 11},  // 43 taps at half resolution
               {1, 5.f / std::sqrt(2.f), 9},    // quadratic of radius 15: 35 taps
               {1, 2.f / std::sqrt(2.f), 5}};   // Gaussian of 3 s: 19 taps
  for (const auto& c : cases) {
    const auto line = make_line_weights(c.mode, c.radius);
    EXPECT_EQ(line.samples, c.samples) << c.mode << " " << c.radius;
    ASSERT_EQ(line.weights.size(), static_cast<std::size_t>(c.samples));
    float sum = 0.f;
    for (int i = 0; i < line.samples; ++i) {
      // Each sample is read on both sides of the centre, hence the factor 2; the centre tap is
      // split between the sides.
      sum += 2.f * line.weights[static_cast<std::size_t>(i)];
      // Sample i stands for taps 2i and 2i + 1 with one read between them, so sample 3 must lie in
      // [6, 7].
      EXPECT_GE(line.offsets[static_cast<std::size_t>(i)], 2.f * static_cast<float>(i));
      EXPECT_LE(line.offsets[static_cast<std::size_t>(i)], 2.f * static_cast<float>(i) + 1.f);
    }
    EXPECT_NEAR(sum, 1.f, 1e-5f) << "both sides together weigh 1";
  }
  // Taps (0, 1, 0): one pair of weight 0.5 at offset 0.
  const auto unit = make_line_weights(0, 0.f);
  ASSERT_EQ(unit.samples, 1);
  EXPECT_EQ(unit.weights[0], 0.5f);
  EXPECT_EQ(unit.offsets[0], 0.f);
  EXPECT_EQ(make_line_weights(1, -3.f).samples, 1) << "a negative radius counts as 0";
  EXPECT_THROW(make_line_weights(2, 1.f), std::invalid_argument);
}

class FastBlurTest : public test::FilterFixture {};

TEST_F(FastBlurTest, RadiusSetsScaleAndRefusesBadModes) {
  // 40 / sqrt(2) = 28.3 is halved once to 14.1, hence scale 2. The 17.7 reached from radius 100
  // below is halved again, so the limit lies between the two.
  FastBlur blur(queue, nullptr, nullptr, 40.f, true);
  EXPECT_EQ(blur.get_options().scale, 2.f);
  blur.set_radius(10.f);
  EXPECT_EQ(blur.get_options().scale, 1.f);
  EXPECT_EQ(blur.get_options().samples, 8);
  blur.set_radius(100.f);  // s = 70.7 -> 17.7 -> 8.8
  EXPECT_EQ(blur.get_options().scale, 8.f);
  blur.set_radius(-4.f);
  EXPECT_EQ(blur.get_radius(), 0.f);
  blur.process();  // no textures: nothing happens
  // The integer after the radius is the mode; a bad one throws from the constructor, even without
  // textures.
  EXPECT_THROW(FastBlur(queue, nullptr, nullptr, 5.f, 2, true), std::invalid_argument);
  EXPECT_THROW(FastBlur(queue, nullptr, nullptr, 5.f, -1, true), std::invalid_argument);
}

TEST_F(FastBlurTest, RadiusZeroCopies) {
  const cv::Mat image = random_image(17, 11, 4);
  const auto destination = blank(17, 11);
  FastBlur(queue, upload(image), destination, 0.f, true).process();
  // The difference must be exactly 0, so radius 0 may not pass through a filter that rounds or
  // shifts values.
  EXPECT_EQ(max_difference(download(destination), image), 0.0);
}

// A radius whose reduction leaves less than a pixel of a tiny frame still writes the whole
// destination: a flat frame stays flat, and nothing of an earlier content survives.
TEST_F(FastBlurTest, TinyFramesUnderALargeRadiusAreStillWritten) {
  cv::Mat flat(6, 8, CV_32FC4, cv::Scalar(0.25, 0.5, 0.75, 1.0));
  // 9 lies far outside the flat colour, so a single unwritten pixel gives a difference of at least
  // 8.
  const auto destination = upload(cv::Mat(6, 8, CV_32FC4, cv::Scalar(9, 9, 9, 9)));
  FastBlur(queue, upload(flat), destination, 200.f, true).process();
  EXPECT_LT(max_difference(download(destination), flat), 1e-3);
}

// Smooth shapes with noise on top.
cv::Mat test_picture(int w, int h) {
  cv::Mat m(h, w, CV_32FC4);
  cv::RNG rng(9);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Red is a hard-edged disc, green a vertical step, blue noise and alpha a diagonal wave, so
      // one frame covers sharp, random and smooth content.
      const float disc = std::hypot(x - w * 0.4f, y - h * 0.5f) < h * 0.3f ? 1.f : 0.f;
      m.at<cv::Vec4f>(y, x) = {disc, x < w / 2 ? 0.2f : 0.8f, static_cast<float>(rng.uniform(0.0, 1.0)),
                               0.5f + 0.5f * std::sin(static_cast<float>(x + y) * 0.2f)};
    }
  return m;
}

TEST_F(FastBlurTest, CloseToOpenCVGaussianOfTheSameSigma) {
  // The wide frame spans several work groups along its rows.
  for (const auto& [w, h] : {std::pair{160, 120}, std::pair{1100, 120}}) {
    const cv::Mat image = test_picture(w, h);
    const auto source = upload(image);
    for (const float radius : {10.f, 30.f}) {
      // s = r / sqrt(2), taps 4 ceil(s) - 1 and sigma 2 s / 3 at full resolution.
      const float s = radius / std::sqrt(2.f);
      // Radius 30 gives s = 21.2, 4 * 22 - 1 = 87 taps and sigma 14.1.
      const int taps = 4 * static_cast<int>(std::ceil(s)) - 1;
      cv::Mat expected;
      cv::GaussianBlur(image, expected, cv::Size(taps, taps), 2.0 * s / 3.0, 2.0 * s / 3.0, cv::BORDER_REPLICATE);
      const auto destination = blank(w, h);
      FastBlur(queue, source, destination, radius, true).process();
      const cv::Mat got = download(destination);
      // Half the filter width keeps border handling out of the comparison: 43 pixels at radius 30,
      // which leaves 34 of the 120 rows.
      const int margin = taps / 2;
      EXPECT_LE(max_difference(got, expected, margin), 0.04) << radius << " " << w;  // the filters shift by 0.1 pixel
      const cv::Rect inner(margin, margin, got.cols - 2 * margin, got.rows - 2 * margin);
      // The mean of the red channel catches an overall drift that the per-pixel bound would let
      // through.
      EXPECT_LE(cv::mean(cv::abs(got(inner) - expected(inner)))[0], radius < 20.f ? 0.005 : 0.015) << radius << " " << w;
    }
  }
}

TEST_F(FastBlurTest, InPlaceEqualsOutOfPlace) {
  const cv::Mat image = test_picture(64, 48);
  for (const float radius : {6.f, 30.f}) {
    const auto destination = blank(64, 48);
    FastBlur blur(queue, upload(image), destination, radius, 1, true);
    blur.process();
    const auto same = upload(image);
    // Source and destination are one texture here, so overwriting pixels that are still to be read
    // would show as a difference.
    blur.process(same, same);
    EXPECT_EQ(max_difference(download(same), download(destination)), 0.0) << radius;
    // Rules out a blur that merely copied its input.
    EXPECT_GT(max_difference(download(same), image), 0.05) << radius;
  }
}

}  // namespace
}  // namespace lumidrex
