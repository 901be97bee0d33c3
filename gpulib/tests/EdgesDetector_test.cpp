/*
 * Runs EdgesDetector on synthetic images holding a single step or a flat colour and checks which
 * output channel responds. The fixture's detect() uploads an image, processes it into a blank
 * destination of the requested size and downloads the result.
 */
#include <gtest/gtest.h>

#include "FilterFixture.h"
#include "lumidrex/gpu/EdgesDetector.h"

namespace lumidrex {
namespace {

class Edges : public test::FilterFixture {
 protected:
  cv::Mat detect(const cv::Mat& image, int w, int h) {
    const auto destination = blank(w, h);
    EdgesDetector(queue, EdgesDetector::Options{1.f, 2.f, 3.f, 4.f}, upload(image), destination, true).process();
    return download(destination);
  }
};

TEST_F(Edges, VerticalStepLightsRedHorizontalStepGreenFlatNothing) {
  cv::Mat vertical(32, 40, CV_32FC4, cv::Scalar(0.1, 0.1, 0.1, 1));
  // The rectangle starts at column 20 and the matrix is read as (row, column), so (16, 20) lies on
  // the step and (16, 4) well inside the dark half.
  vertical(cv::Rect(20, 0, 20, 32)).setTo(cv::Scalar(0.9, 0.9, 0.9, 1));
  const cv::Mat v = detect(vertical, 40, 32);
  const cv::Vec4f at_v = v.at<cv::Vec4f>(16, 20);
  EXPECT_GT(at_v[0], 0.5f);
  EXPECT_LT(at_v[1], 0.01f);
  EXPECT_LT(v.at<cv::Vec4f>(16, 4)[0], 0.01f) << "away from the edge";

  cv::Mat horizontal(32, 40, CV_32FC4, cv::Scalar(0.1, 0.1, 0.1, 1));
  horizontal(cv::Rect(0, 16, 40, 16)).setTo(cv::Scalar(0.9, 0.9, 0.9, 1));
  const cv::Vec4f at_h = detect(horizontal, 40, 32).at<cv::Vec4f>(16, 20);
  EXPECT_GT(at_h[1], 0.5f);
  EXPECT_LT(at_h[0], 0.01f);

  const cv::Mat flat(32, 40, CV_32FC4, cv::Scalar(0.6, 0.3, 0.2, 1));
  // The infinity norm spans all four channels, so even the alpha of the output must be exactly 0.
  EXPECT_EQ(cv::norm(detect(flat, 40, 32), cv::NORM_INF), 0.0);

  // Another destination size: the map is resampled into it.
  const cv::Mat half = detect(vertical, 20, 16);
  // At half size the step falls on column 10 instead of 20, and the threshold is lower than at
  // full size.
  EXPECT_GT(half.at<cv::Vec4f>(8, 10)[0], 0.3f);
  EXPECT_LT(half.at<cv::Vec4f>(8, 2)[0], 0.01f);
}

TEST_F(Edges, WithoutTexturesNothingHappens) {
  EdgesDetector edges(queue, EdgesDetector::Options{}, nullptr, nullptr, true);
  EXPECT_NO_THROW(edges.process());
  EXPECT_EQ(edges.get_kernel_name(), "kernel_derivative_edges");
}

}  // namespace
}  // namespace lumidrex
