/*
 * Moves images between host and device for the filter tests: a cv::Mat of four floats per pixel
 * becomes a texture on the fixture's queue, and a filter's result comes back as a new Mat of the
 * same layout.
 */
#pragma once
// Float RGBA textures to and from cv::Mat for the filter tests.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <random>

#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex::test {

class FilterFixture : public QueueFixture {
 protected:
  std::shared_ptr<TextureHolder> upload(const cv::Mat& image) const {
    // Only width, height and the raw pointer are passed on, so gaps between rows, as in a view of
    // a larger Mat, would be read as pixels.
    CV_Assert(image.type() == CV_32FC4 && image.isContinuous());
    TextureDesc d;
    d.width = static_cast<std::uint64_t>(image.cols);
    d.height = static_cast<std::uint64_t>(image.rows);
    return TextureHolder::Make(queue, d, image.data);
  }
  std::shared_ptr<TextureHolder> blank(int w, int h) const { return upload(cv::Mat(h, w, CV_32FC4, cv::Scalar::all(0))); }

  static cv::Mat download(const std::shared_ptr<TextureHolder>& t) {
    std::vector<float> pixels;
    // A true result from get_bytes means failure.
    EXPECT_FALSE(t->get_bytes(pixels));
    cv::Mat m(static_cast<int>(t->get_height()), static_cast<int>(t->get_width()), CV_32FC4);
    std::memcpy(m.data, pixels.data(), pixels.size() * sizeof(float));
    return m;
  }

  static cv::Mat random_image(int w, int h, unsigned seed, float low = 0.f, float high = 1.f) {
    cv::Mat m(h, w, CV_32FC4);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(low, high);
    for (auto it = m.begin<cv::Vec4f>(); it != m.end<cv::Vec4f>(); ++it)
      for (int c = 0; c < 4; ++c) (*it)[c] = dist(rng);
    return m;
  }

  // Largest absolute difference inside a margin.
  static double max_difference(const cv::Mat& a, const cv::Mat& b, int margin = 0) {
    // The rectangle is sized from a and applied to both, so b must be at least as large.
    const cv::Rect inner(margin, margin, a.cols - 2 * margin, a.rows - 2 * margin);
    return cv::norm(a(inner), b(inner), cv::NORM_INF);
  }
};

}  // namespace lumidrex::test
