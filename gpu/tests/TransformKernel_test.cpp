#include "lumidrex/gpu/TransformKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using Options = TransformKernel::Options;

// cv::warpAffine places its bilinear taps on a 1/32 pixel grid.
constexpr double kTolerance = 2e-3;

std::shared_ptr<TextureHolder> texture(const void* queue, int w, int h, const cv::Mat& data = {}) {
  TextureDesc d;
  d.width = static_cast<std::uint64_t>(w);
  d.height = static_cast<std::uint64_t>(h);
  return TextureHolder::Make(queue, d, data.empty() ? nullptr : data.ptr<float>());
}

cv::Mat image_of(const std::shared_ptr<TextureHolder>& t) {
  std::vector<float> pixels;
  EXPECT_FALSE(t->get_bytes(pixels));
  return cv::Mat(static_cast<int>(t->get_height()), static_cast<int>(t->get_width()), CV_32FC4, pixels.data()).clone();
}

// A smooth opaque picture with a different ramp in each channel.
cv::Mat picture(int w, int h) {
  cv::Mat m(h, w, CV_32FC4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x) / static_cast<float>(w), fy = static_cast<float>(y) / static_cast<float>(h);
      m.at<cv::Vec4f>(y, x) = {0.1f + 0.8f * fx, 0.9f - 0.7f * fy, 0.5f + 0.4f * std::sin(3.0f * fx + 2.0f * fy), 1.0f};
    }
  return m;
}

cv::Matx33d translate(double x, double y) { return {1, 0, x, 0, 1, y, 0, 0, 1}; }
cv::Matx33d scale(double x, double y) { return {x, 0, 0, 0, y, 0, 0, 0, 1}; }

// Destination pixel -> source pixel centre (OpenCV convention), built from the transform's
// steps as matrices: normalise, move, squeeze by the aspect, rotate and scale back, unsqueeze,
// recentre, then the normalised read position in source pixels.
cv::Matx33d inverse_map(const Options& o, int w, int h, int sw, int sh) {
  const double aspect = (w * double{o.scale_x}) / (h * double{o.scale_y});
  const double c = std::cos(double{o.angle}), s = std::sin(double{o.angle});
  const cv::Matx33d rotate{c, s, 0, -s, c, 0, 0, 0, 1};
  const cv::Matx33d normalise = scale(w > 1 ? 1.0 / (w - 1) : 0.0, h > 1 ? 1.0 / (h - 1) : 0.0);
  return translate(-0.5, -0.5) * scale(sw, sh) * translate(0.5, 0.5) * scale(1, aspect) *
         scale(1.0 / o.scale_x, 1.0 / o.scale_y) * rotate * scale(1, 1 / aspect) * translate(o.x - 0.5, o.y - 0.5) *
         normalise;
}

class Transform : public test::QueueFixture {
 protected:
  cv::Mat run(const Options& o, const cv::Mat& source, int w, int h) {
    const auto destination = texture(queue, w, h);
    TransformKernel(queue, o, texture(queue, source.cols, source.rows, source), destination, true).process();
    return image_of(destination);
  }

  // Compares with cv::warpAffine of the same map: with a black border wherever the read lies
  // wholly inside the source or the kernel leaves the frame (pixels between are the edge
  // band), and everywhere with mirrored edges inside the frame and black outside it.
  // Returns the number of edge pixels.
  int compare(const Options& o, const cv::Mat& source, int w, int h) {
    const cv::Mat got = run(o, source, w, h);
    const cv::Matx33d m = inverse_map(o, w, h, source.cols, source.rows);
    const cv::Matx23d affine{m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2)};
    cv::Mat black, mirrored;
    cv::warpAffine(source, black, affine, {w, h}, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                   cv::Scalar(0, 0, 0, 1));
    cv::warpAffine(source, mirrored, affine, {w, h}, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REFLECT);
    int edge = 0;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const cv::Vec3d p = m * cv::Vec3d(i, j, 1);
        // The kernel's frame test: the truncated pixel index of the read position.
        const double fx = (p[0] + 0.5) / source.cols * w, fy = (p[1] + 0.5) / source.rows * h;
        const double margin = std::min({std::abs(fx + 1), std::abs(fx - w), std::abs(fy + 1), std::abs(fy - h)});
        if (margin < 1e-3) continue;
        const bool inside = fx > -1 && fx < w && fy > -1 && fy < h;
        // Every tap inside the source, or none of them.
        const bool clear = p[0] >= 0 && p[0] <= source.cols - 1 && p[1] >= 0 && p[1] <= source.rows - 1;
        const bool gone = p[0] <= -1 || p[0] >= source.cols || p[1] <= -1 || p[1] >= source.rows;
        const cv::Vec4f g = got.at<cv::Vec4f>(j, i);
        const cv::Vec4f want = inside ? mirrored.at<cv::Vec4f>(j, i) : cv::Vec4f(0, 0, 0, 1);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(g[c], want[c], kTolerance) << "pixel " << i << "," << j;
        if ((clear && inside) || (gone && !inside)) {
          for (int c = 0; c < 4; ++c) EXPECT_NEAR(g[c], black.at<cv::Vec4f>(j, i)[c], kTolerance) << i << "," << j;
        } else {
          ++edge;
        }
      }
    return edge;
  }
};

TEST_F(Transform, MatchesWarpAffineWithABlackBorder) {
  const float pi = std::numbers::pi_v<float>;
  struct Case {
    Options options;
    int sw, sh, w, h;
  } const cases[] = {
      {{0, 0, 0, 1, 1}, 24, 16, 24, 16},
      {{0.5f, 0, 0, 1, 1}, 24, 16, 24, 16},
      {{0, 0, 0, 0.5f, 0.5f}, 24, 16, 24, 16},
      {{0, 0, pi / 2, 1, 1}, 24, 16, 24, 16},
      {{0.1f, -0.07f, 0.4f, 1.3f, 0.8f}, 19, 13, 24, 16},
      {{-0.2f, 0.15f, -2.5f, 0.7f, 1.1f}, 31, 23, 20, 28},
  };
  for (const auto& c : cases) {
    const int edge = compare(c.options, picture(c.sw, c.sh), c.w, c.h);
    // Only a thin band along the picture's border may differ from the black-border reference.
    EXPECT_LE(edge, 2 * (c.w + c.h) + 8) << c.options.x << " " << c.options.angle;
  }
}

TEST_F(Transform, FrameEdgesOfTheNamedOptions) {
  const cv::Mat source = picture(24, 16);
  const cv::Vec4f black(0, 0, 0, 1);
  // Identity: pixel (i, j) reads position (i/(W-1), j/(H-1)); the last column and row are black.
  cv::Mat got = run({}, source, 24, 16);
  for (int j = 0; j < 16; ++j) EXPECT_EQ(got.at<cv::Vec4f>(j, 23), black);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(got.at<cv::Vec4f>(15, i), black);
  EXPECT_NEAR(got.at<cv::Vec4f>(0, 0)[0], source.at<cv::Vec4f>(0, 0)[0], 1e-6);

  // Half a frame to the left: the right half turns black.
  got = run({0.5f, 0, 0, 1, 1}, source, 24, 16);
  for (int j = 0; j < 15; ++j) {
    EXPECT_NE(got.at<cv::Vec4f>(j, 10), black);
    for (int i = 12; i < 24; ++i) EXPECT_EQ(got.at<cv::Vec4f>(j, i), black) << i << "," << j;
  }

  // Half size: a black border around a picture in the centre.
  got = run({0, 0, 0, 0.5f, 0.5f}, source, 24, 16);
  EXPECT_EQ(got.at<cv::Vec4f>(0, 0), black);
  EXPECT_EQ(got.at<cv::Vec4f>(2, 3), black);
  EXPECT_NE(got.at<cv::Vec4f>(8, 12), black);
}

TEST_F(Transform, ScaleOfZeroOrBelowLeavesTheFrameBlack) {
  const cv::Mat source = picture(8, 6);
  for (const Options& o : {Options{0, 0, 0, 0, 1}, Options{0, 0, 0, 1, 0}, Options{0, 0, 0, -1, -1}}) {
    const cv::Mat got = run(o, source, 8, 6);
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 8; ++i) ASSERT_EQ(got.at<cv::Vec4f>(j, i), cv::Vec4f(0, 0, 0, 1)) << o.scale_x;
  }
}

TEST_F(Transform, OnePixelAxisUsesCoordinateZero) {
  // A one-pixel column reads the source at normalised x 0 (mirrored left edge).
  const cv::Mat source = picture(10, 8);
  compare({}, source, 1, 8);
  compare({0.3f, 0, 0, 1, 1}, source, 8, 1);
  const cv::Mat got = run({}, source, 1, 8);
  for (int j = 0; j < 7; ++j) EXPECT_FALSE(std::isnan(got.at<cv::Vec4f>(j, 0)[0]));
}

TEST_F(Transform, SourceAndDestinationMayBeTheSameTexture) {
  const cv::Mat source = picture(16, 12);
  const Options o{0.1f, 0.05f, 0.3f, 0.9f, 1.2f};
  const cv::Mat expected = run(o, source, 16, 12);
  const auto same = texture(queue, 16, 12, source);
  TransformKernel(queue, o, same, same, true).process();
  const cv::Mat got = image_of(same);
  EXPECT_EQ(cv::norm(got, expected, cv::NORM_INF), 0.0);

  // Without a destination nothing runs.
  TransformKernel none(queue, o, same, nullptr, true);
  EXPECT_NO_THROW(none.process());
  EXPECT_EQ(cv::norm(image_of(same), expected, cv::NORM_INF), 0.0);
}

}  // namespace
}  // namespace lumidrex
