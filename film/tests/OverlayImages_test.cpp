/*
 * Checks the pixels of the embedded false-colour legends and the choice of resolution class.
 * legend_of first verifies a set's item table and PNG header, then decodes the one image behind
 * its three items. The tests go on to compare that image with exact geometry: a grey ramp in one
 * case, a translucent panel with labels in the other. Everything outside the drawn rectangle must
 * be fully transparent black, so that the overlay leaves the rest of the frame alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>

#include "ImageTestSupport.h"
#include "lumidrex/film/overlay/ImageCache.h"

namespace lumidrex {
namespace {

using overlay::image_cache;

// The legend image of a set as OpenCV decodes it (BGRA), after checking the three items.
cv::Mat legend_of(const image_cache& set, const std::string& stem) {
  const auto& items = set.images();
  EXPECT_EQ(items.size(), 3u);
  // The function returns a value, so ASSERT cannot be used. An empty image takes its place, and
  // the callers stop on it before they read any pixel.
  if (items.size() != 3) return {};
  const char* suffixes[] = {"_1k", "_4k", "_8k"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].resolution, i);
    EXPECT_EQ(items[i].name, stem + suffixes[i]);
    // One image, embedded once.
    EXPECT_EQ(items[i].data, items[0].data);
    EXPECT_EQ(items[i].size, items[0].size);
  }
  const std::span<const std::uint8_t> bytes(items[0].data, items[0].size);
  // Reads the stored format from the file itself, since a decoded image no longer tells how the
  // PNG kept its pixels.
  const test::PngLayout layout = test::png_layout(bytes);
  EXPECT_EQ(layout.colour_type, 6);  // RGBA
  EXPECT_EQ(layout.bit_depth, 8);
  const cv::Mat image = test::decode(bytes);
  EXPECT_EQ(image.cols, 3840);
  EXPECT_EQ(image.rows, 2160);
  EXPECT_EQ(image.type(), CV_8UC4);
  return image;
}

// Pixels outside the rectangle (inclusive bounds) that are not fully transparent black.
int marked_outside(const cv::Mat& image, int x0, int x1, int y0, int y1) {
  // Counts rather than asserts, so a failure reports how many pixels are wrong.
  int count = 0;
  for (int y = 0; y < image.rows; ++y)
    for (int x = 0; x < image.cols; ++x)
      if ((x < x0 || x > x1 || y < y0 || y > y1) && image.at<cv::Vec4b>(y, x) != cv::Vec4b(0, 0, 0, 0)) ++count;
  return count;
}

TEST(OverlayImages, GradientStripFallsFromWhiteToBlack) {
  const auto& set = overlay::false_color_gradient_image::instance();
  EXPECT_EQ(set.set_id(), 3u);
  const cv::Mat image = legend_of(set, "falsecolor_gradient");
  ASSERT_FALSE(image.empty());
  // The strip covers columns 163 to 222 and rows 151 to 2008, 60 by 1858 pixels.
  EXPECT_EQ(marked_outside(image, 163, 222, 151, 2008), 0);
  for (int y = 151; y <= 2008; ++y) {
    // Linear from 255 in row 151 to 0 in row 2008, whole steps.
    const double want = 255.0 * (2008 - y) / (2008 - 151);
    const cv::Vec4b first = image.at<cv::Vec4b>(y, 163);
    // The stored value must be the nearest whole step. Row 1000 wants 255 * 1008 / 1857 = 138.42,
    // so only 138 passes.
    ASSERT_LE(std::fabs(first[0] - want), 0.5) << "row " << y;
    for (int x = 163; x <= 222; ++x)
      ASSERT_EQ(image.at<cv::Vec4b>(y, x), cv::Vec4b(first[0], first[0], first[0], 255)) << x << "," << y;
  }
  EXPECT_EQ(image.at<cv::Vec4b>(151, 163)[0], 255);
  EXPECT_EQ(image.at<cv::Vec4b>(2008, 222)[0], 0);
}

TEST(OverlayImages, ScalePanelIsHalfTransparentGreyWithThreeWhiteLabels) {
  const auto& set = overlay::false_color_scale_image::instance();
  EXPECT_EQ(set.set_id(), 2u);
  const cv::Mat image = legend_of(set, "falsecolor_scale");
  ASSERT_FALSE(image.empty());
  // The panel ends at column 162, right beside the gradient strip that starts at 163, so the two
  // legends can be shown together without overlap.
  EXPECT_EQ(marked_outside(image, 0, 162, 105, 2054), 0);
  // First and last row of each label, both inclusive; each band is 38 rows high.
  const int bands[3][2] = {{148, 185}, {1083, 1120}, {1974, 2011}};
  const cv::Vec4b panel(127, 127, 127, 129), white(255, 255, 255, 255);
  // Indexed by the row of the full image, so the entries above and below the panel stay zero.
  std::vector<int> white_rows(2160, 0);
  for (int y = 105; y <= 2054; ++y)
    for (int x = 0; x <= 162; ++x) {
      const cv::Vec4b p = image.at<cv::Vec4b>(y, x);
      // Only two exact colours are allowed, so label edges with blended, antialiased pixels would
      // fail.
      ASSERT_TRUE(p == panel || p == white) << x << "," << y;
      white_rows[y] += p == white;
    }
  for (int y = 105; y <= 2054; ++y) {
    bool in_band = false;
    for (const auto& band : bands) in_band |= y >= band[0] && y <= band[1];
    if (!in_band) {
      EXPECT_EQ(white_rows[y], 0) << "row " << y;
    }
  }
  // Each label spans its rows from the first to the last.
  for (const auto& band : bands) {
    // White in both the first and the last row makes the bounds tight: a shorter or shifted label
    // fails here even though it stays inside its band.
    EXPECT_GT(white_rows[band[0]], 0) << band[0];
    EXPECT_GT(white_rows[band[1]], 0) << band[1];
  }
}

TEST(OverlayImages, ResolutionClassesFollowTheFrameWidth) {
  // The limits belong to the lower class: 1024 still gives 0 and 4096 still gives 1, while one
  // pixel more moves up.
  for (const auto& [width, resolution] :
       std::vector<std::pair<std::uint64_t, int>>{{1, 0}, {1024, 0}, {1025, 1}, {4096, 1}, {4097, 2}, {8192, 2}})
    EXPECT_EQ(overlay::overlay_resolution(width), resolution) << width;
}

}  // namespace
}  // namespace lumidrex
