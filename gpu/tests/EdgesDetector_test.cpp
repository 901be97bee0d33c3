#include <gtest/gtest.h>

#include <cmath>

#include "FilterFixture.h"
#include "lumidrex/gpu/EdgesDetector.h"

namespace lumidrex {
namespace {

class Edges : public test::FilterFixture {
 protected:
  cv::Mat detect(const cv::Mat& image, int w, int h, const EdgesDetector::Options& options) {
    const auto destination = blank(w, h);
    EdgesDetector(queue, options, upload(image), destination, true).process();
    return download(destination);
  }

  // Red rises along x and green along y by `step` per pixel from `start`; blue is `start`.
  // Away from the borders a blur keeps a ramp a ramp: the gradients stay as they are.
  static cv::Mat ramps(int w, int h, float start, float step) {
    cv::Mat m(h, w, CV_32FC4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        m.at<cv::Vec4f>(y, x) = {start + static_cast<float>(x) * step, start + static_cast<float>(y) * step, start, 1.f};
    return m;
  }

  static void expect_pixel(const cv::Vec4f& got, const cv::Vec4f& want, const std::string& where) {
    // The edge map is a half-float texture: about three decimal digits.
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(got[c], want[c], 2e-3f * std::abs(want[c]) + 1e-6f) << where << ", channel " << c;
  }
};

// Radius 2 over ramps of 1/64 per pixel: each of the three column pairs differs by 0.299 * 4 / 64
// in luma, so hd = 12 * 0.299 / 64 = 0.0560625 and likewise vd = 12 * 0.587 / 64 = 0.1100625;
// hd^2 = 0.00314300, vd^2 = 0.01211375. With a strength k: x = k hd^2, y = k vd^2, and the map
// holds 3 x, 3 y, 3 x y (or 1 once x y > 0.02) and 3 x y, each clamped to [0, 1].
TEST_F(Edges, RampsGiveTheHandWorkedMapInAllFourChannels) {
  constexpr int w = 32, h = 28;
  const cv::Mat image = ramps(w, h, 0.25f, 1.f / 64.f);
  const struct {
    float strength;
    cv::Vec4f want;
  } cases[] = {
      // x 0.01257202, y 0.04845502, x y 0.00060918.
      {4.f, {0.03771605f, 0.1453650f, 0.001827532f, 0.001827532f}},
      // x y = 0.01979217, just under the corner threshold.
      {22.8f, {0.2149815f, 0.8285808f, 0.05937650f, 0.05937650f}},
      // x y = 0.02022859, just over it: blue jumps to 1, alpha does not.
      {23.05f, {0.2173387f, 0.8376661f, 1.f, 0.06068576f}},
      // 3 y = 1.45 is clamped to 1.
      {40.f, {0.3771605f, 1.f, 1.f, 0.1827532f}},
  };
  for (const auto& c : cases) {
    const cv::Mat map = detect(image, w, h, {1.f, 0.f, 2.f, c.strength});
    // Away from the borders, where the blurs and the mirrored reads bend the ramps.
    for (int y = 5; y < h - 5; ++y)
      for (int x = 5; x < w - 5; ++x) {
        expect_pixel(map.at<cv::Vec4f>(y, x), c.want,
                     "strength " + std::to_string(c.strength) + " at " + std::to_string(x) + "," + std::to_string(y));
        if (HasFailure()) return;
      }
  }
}

// Above a luma of 1 the energy is damped by exp(1 - l^2) of the centre luma. Steps of 20/1024
// per pixel: hd = 12 * 0.299 * 20 / 1024 = 0.07007813, vd = 0.1375781; strength 4.
// The luma is that of the pre-blurred source, which both blur passes moved by 0.1 pixel along
// x and y: l = 0.299 (1 + (x - 0.2) s) + 0.587 (1 + (y - 0.2) s) + 0.114. The same-size resample
// into the destination mixes 0.1 of the left and upper neighbours in: 0.81, 0.09, 0.09, 0.01.
TEST_F(Edges, BrightPixelsAreDampedByTheirLuma) {
  constexpr int w = 32, h = 28;
  const cv::Mat map = detect(ramps(w, h, 1.f, 20.f / 1024.f), w, h, {1.f, 0.f, 2.f, 4.f});
  // (24, 20): l = 1.365992, damping 0.4206582; the neighbours' 0.4274088, 0.4339854, 0.4408908.
  expect_pixel(map.at<cv::Vec4f>(20, 24), {0.02490836f, 0.09600170f, 0.0007971714f, 0.0007971714f}, "24,20");
  // (10, 12): l = 1.192516, damping 0.6556727; the neighbours' 0.6648463, 0.6737602, 0.6830954.
  expect_pixel(map.at<cv::Vec4f>(12, 10), {0.03880041f, 0.1495444f, 0.001934293f, 0.001934293f}, "10,12");
}

TEST_F(Edges, StepsLightTheirOwnChannelWithinTheBlurs) {
  constexpr int w = 40, h = 32;
  cv::Mat vertical(h, w, CV_32FC4, cv::Scalar(0.1, 0.1, 0.1, 1));
  vertical(cv::Rect(20, 0, 20, h)).setTo(cv::Scalar(0.9, 0.9, 0.9, 1));
  const cv::Mat v = detect(vertical, w, h, {1.f, 0.f, 3.f, 4.f});
  // Luma steps by 0.8: right of and on the edge, hd = 3 * 0.8 saturates red.
  EXPECT_EQ(v.at<cv::Vec4f>(16, 19)[0], 1.f);
  EXPECT_EQ(v.at<cv::Vec4f>(16, 20)[0], 1.f);
  // Vertical edge: no vertical energy, no corner, nothing far from the edge.
  std::vector<cv::Mat> channels;
  cv::split(v, channels);
  EXPECT_EQ(cv::norm(channels[1], cv::NORM_INF), 0.0);
  EXPECT_EQ(cv::norm(channels[2], cv::NORM_INF), 0.0);
  EXPECT_EQ(cv::norm(channels[3], cv::NORM_INF), 0.0);
  EXPECT_EQ(v.at<cv::Vec4f>(16, 12)[0], 0.f);
  EXPECT_EQ(v.at<cv::Vec4f>(16, 28)[0], 0.f);

  cv::Mat horizontal(h, w, CV_32FC4, cv::Scalar(0.1, 0.1, 0.1, 1));
  horizontal(cv::Rect(0, 16, w, 16)).setTo(cv::Scalar(0.9, 0.9, 0.9, 1));
  const cv::Vec4f at_h = detect(horizontal, w, h, {1.f, 0.f, 3.f, 4.f}).at<cv::Vec4f>(16, 20);
  EXPECT_EQ(at_h, cv::Vec4f(0.f, 1.f, 0.f, 0.f));

  const cv::Mat flat(h, w, CV_32FC4, cv::Scalar(0.6, 0.3, 0.2, 1));
  EXPECT_EQ(cv::norm(detect(flat, w, h, {1.f, 2.f, 3.f, 4.f}), cv::NORM_INF), 0.0);

  // Detail 0 pre-blurs with radius 16 and a blur of the map widens it: either reaches
  // 8 pixels from the edge, where detail 1 without a blur leaves nothing.
  EXPECT_GT(detect(vertical, w, h, {0.f, 0.f, 3.f, 4.f}).at<cv::Vec4f>(16, 12)[0], 0.01f);
  EXPECT_GT(detect(vertical, w, h, {1.f, 8.f, 3.f, 4.f}).at<cv::Vec4f>(16, 12)[0], 0.01f);

  // Another destination size: the map is resampled into it.
  const cv::Mat half = detect(vertical, 20, 16, {1.f, 2.f, 3.f, 4.f});
  EXPECT_GT(half.at<cv::Vec4f>(8, 10)[0], 0.3f);
  EXPECT_LT(half.at<cv::Vec4f>(8, 2)[0], 0.01f);

  // Without textures there is nothing to do.
  EXPECT_NO_THROW(EdgesDetector(queue, {}, nullptr, nullptr, true).process());
}

}  // namespace
}  // namespace lumidrex
