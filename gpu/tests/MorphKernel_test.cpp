/*
 * Compares the dilate and erode kernels with OpenCV's on the same images, and checks
 * SaturationAverage against colours worked out by hand. Each test uploads a cv::Mat, runs a kernel
 * into a blank texture and downloads the result for a comparison by largest difference. For dilate
 * and erode the number after the textures is the reach of the window, so size n covers 2n + 1
 * pixels each way, and the next one is the iteration count.
 */
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <opencv2/imgproc.hpp>

#include "FilterFixture.h"
#include "lumidrex/gpu/MorphKernel.h"

namespace lumidrex {
namespace {

class Morph : public test::FilterFixture {};

// The work texture is half float: about three decimal digits.
constexpr double kHalf = 1e-3;

TEST_F(Morph, DilateAndErodeEqualOpenCVWithASquareWindow) {
  // Windows of 9 and more take the shared-middle runs; 301 columns span several work items.
  for (const auto& [w, h] : {std::pair{29, 21}, std::pair{301, 37}}) {
    const cv::Mat image = random_image(w, h, 17);
    // These give windows of 3, 7, 9, 13 and 25 pixels, so both sides of the change at 9 are
    // covered.
    for (const std::uint64_t size : {1u, 3u, 4u, 6u, 12u}) {
      const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * size + 1, 2 * size + 1));
      cv::Mat dilated, eroded;
      // The anchor (-1, -1) means the centre. A replicated border only repeats pixels that the
      // window already holds, so for a maximum or minimum it equals cutting the window off at the
      // edge.
      cv::dilate(image, dilated, square, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
      cv::erode(image, eroded, square, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
      const auto a = blank(w, h), b = blank(w, h);
      DilateKernel(queue, upload(image), a, size, 1, true).process();
      ErodeKernel(queue, upload(image), b, size, 1, true).process();
      EXPECT_LE(max_difference(download(a), dilated), kHalf) << w << " " << size;
      EXPECT_LE(max_difference(download(b), eroded), kHalf) << w << " " << size;
    }
  }
}

// Wide frames: the window of the columns near the right edge is centred on the column itself.
// A peak one column to the left of the listed column is what that column's window must see.
TEST_F(Morph, WideFramesCentreTheWindowOnTheirOwnColumn) {
  const std::pair<int, int> cases[] = {{5120, 5118}, {7680, 7676}, {7680, 7678}, {8192, 8190}};
  const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
  for (const auto& [width, column] : cases) {
    // The backgrounds lie strictly between 0 and 1, so the peak of 1 and the hole of 0 stand out,
    // as do the kernels' start values.
    cv::Mat low(2, width, CV_32FC4, cv::Scalar::all(0.25)), high(2, width, CV_32FC4, cv::Scalar::all(0.75));
    low.col(column - 1).setTo(cv::Scalar::all(1.0));
    high.col(column - 1).setTo(cv::Scalar::all(0.0));
    cv::Mat dilated, eroded;
    cv::dilate(low, dilated, square, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    cv::erode(high, eroded, square, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    const auto a = blank(width, 2), b = blank(width, 2);
    DilateKernel(queue, upload(low), a, 1, 1, true).process();
    ErodeKernel(queue, upload(high), b, 1, 1, true).process();
    const cv::Mat got_a = download(a), got_b = download(b);
    EXPECT_LE(max_difference(got_a, dilated), kHalf) << width << " column " << column;
    EXPECT_LE(max_difference(got_b, eroded), kHalf) << width << " column " << column;
    // For width 5120 the window of column 5118 is 5117 to 5119 and the peak is at 5117. A window
    // one column further right would give 0.25. Half floats hold 0 and 1 exactly, so equality is
    // fair.
    EXPECT_EQ(got_a.at<cv::Vec4f>(0, column)[0], 1.f) << width << " column " << column;
    EXPECT_EQ(got_b.at<cv::Vec4f>(1, column)[1], 0.f) << width << " column " << column;
  }
}

TEST_F(Morph, IterationsStartFromTheResult) {
  const cv::Mat image = random_image(20, 16, 2);
  const auto once = blank(20, 16), twice = blank(20, 16);
  // One pass of size 2 sees 5 x 5 pixels, and two passes of size 1 reach equally far. If the
  // second pass read the source again, the result would stay at 3 x 3.
  DilateKernel(queue, upload(image), once, 2, 1, true).process();
  DilateKernel(queue, upload(image), twice, 1, 2, true).process();
  EXPECT_LE(max_difference(download(once), download(twice)), kHalf);

  const cv::Mat untouched = random_image(20, 16, 3);
  // The destination starts with known contents, so that any write would show.
  const auto destination = upload(untouched);
  ErodeKernel(queue, upload(image), destination, 1, 0, true).process();
  EXPECT_EQ(max_difference(download(destination), untouched), 0.0) << "0 iterations write nothing";
}

TEST_F(Morph, SinglePixelAndStartValues) {
  // The background has one value below 0 and one above 1, to make the start values visible.
  cv::Mat image(9, 9, CV_32FC4, cv::Scalar(-0.5, 0.25, 1.5, 0));
  image.at<cv::Vec4f>(4, 4) = {1.f, 1.f, 1.f, 1.f};
  const auto dilated = blank(9, 9);
  DilateKernel(queue, upload(image), dilated, 1, 1, true).process();
  const cv::Mat d = download(dilated);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      // Size 1 spreads the point at (4, 4) over rows and columns 3 to 5.
      const bool inside = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
      EXPECT_EQ(d.at<cv::Vec4f>(y, x)[3], inside ? 1.f : 0.f) << x << "," << y;
      EXPECT_EQ(d.at<cv::Vec4f>(y, x)[0], inside ? 1.f : 0.f) << "negative values rise to the start value 0";
    }

  const auto plain = blank(9, 9), eroded = blank(9, 9);
  // Size 0 leaves a window of one pixel, so any change comes from the start value: max(0, -0.5) =
  // 0 for dilation, min(1, 1.5) = 1 for erosion, while 0.25 passes through.
  DilateKernel(queue, upload(image), plain, 0, 1, true).process();
  ErodeKernel(queue, upload(image), eroded, 0, 1, true).process();
  EXPECT_EQ(download(plain).at<cv::Vec4f>(0, 0)[0], 0.f);
  EXPECT_EQ(download(eroded).at<cv::Vec4f>(0, 0)[2], 1.f) << "values above 1 fall to the start value 1";
  EXPECT_EQ(download(eroded).at<cv::Vec4f>(0, 0)[1], 0.25f);
}

TEST_F(Morph, SaturationAverage) {
  // Size 0: the Lab round trip, red, green and blue clamped to [0, 1], alpha kept.
  cv::Mat image = random_image(12, 10, 8, 0.f, 1.f);
  // Must come out as 1, 0, 0.5 and 3.
  image.at<cv::Vec4f>(0, 0) = {1.4f, -0.2f, 0.5f, 3.f};
  const auto same = blank(12, 10);
  SaturationAverage(queue, upload(image), same, 0, 1, true).process();
  cv::Mat clamped = image.clone();
  for (auto it = clamped.begin<cv::Vec4f>(); it != clamped.end<cv::Vec4f>(); ++it)
    for (int c = 0; c < 3; ++c) (*it)[c] = std::clamp((*it)[c], 0.f, 1.f);
  EXPECT_LE(max_difference(download(same), clamped), 2e-3);

  // Grey and a colour beside it: the colour's chroma spreads over the grey, whose lightness stays.
  cv::Mat pair(5, 6, CV_32FC4, cv::Scalar(0.5, 0.5, 0.5, 1));
  // Columns 0 to 2 stay grey, 3 to 5 take the colour. cv::Mat takes rows first and blank takes the
  // width first, so both are 6 wide and 5 high.
  pair(cv::Rect(3, 0, 3, 5)).setTo(cv::Scalar(0.8, 0.3, 0.2, 1));
  const auto mixed = blank(6, 5);
  SaturationAverage(queue, upload(pair), mixed, 1, 1, true).process();
  // Row 2, column 2 is the last grey column, and its window reaches column 3.
  const cv::Vec4f grey = download(mixed).at<cv::Vec4f>(2, 2);
  EXPECT_GT(grey[0], grey[2] + 0.05f) << "takes on some red";
  EXPECT_NEAR(0.299f * grey[0] + 0.587f * grey[1] + 0.114f * grey[2], 0.5f, 0.05f);
  EXPECT_EQ(grey[3], 1.f);
  // Column 0 sees only grey neighbours, so nothing may change there.
  const cv::Vec4f far = download(mixed).at<cv::Vec4f>(2, 0);
  EXPECT_NEAR(far[0], 0.5f, 2e-3);
  EXPECT_NEAR(far[2], 0.5f, 2e-3);
}

TEST_F(Morph, SizeBeyondTheIntRangeIsRefused) {
  const auto t = blank(4, 4);
  const std::uint64_t limit = std::numeric_limits<std::int32_t>::max();
  // limit is 64 bits wide, so adding 1 does not overflow. The check belongs to the constructor:
  // process is not called.
  EXPECT_THROW(DilateKernel(queue, t, t, limit + 1, 1, true), std::out_of_range);
  EXPECT_NO_THROW(ErodeKernel(queue, t, t, limit, 1, true));
}

}  // namespace
}  // namespace lumidrex
