/*
 * Checks the built-in dust, hair and scratch images that film damage is drawn from. A
 * parameterised test decodes every image and compares sizes, PNG structure and brightness with a
 * hand-kept table, one entry per set. A second test lays out a few images of each set, raw and
 * screened over a gradient, and writes them as a sheet to look at.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "ImageTestSupport.h"
#include "lumidrex/film/damage/DamageImageSets.h"

namespace lumidrex {
namespace {

struct SizeRange {
  std::size_t first, last;  // index range, inclusive
  int width, height;
};

struct DamageSet {
  const char* name;
  const ImageSet& (*set)();
  std::size_t count;
  // The ranges have to cover 0 to count - 1 without gaps or overlaps, since grey images are
  // counted while walking them. For dust, four ranges of 200 make the 800.
  std::vector<SizeRange> ranges;
  int grey_images;  // images whose three channels are equal everywhere
};

const std::vector<DamageSet>& damage_sets() {
  static const std::vector<DamageSet> sets = {
      {"dust", dust_image_set, 800, {{0, 199, 128, 128}, {200, 399, 16, 16}, {400, 599, 32, 32}, {600, 799, 64, 64}}, 788},
      {"hairs", hairs_image_set, 600, {{0, 199, 128, 128}, {200, 399, 256, 256}, {400, 599, 64, 64}}, 393},
      {"scratches", scratches_image_set, 200,
       {{0, 49, 256, 1024}, {50, 99, 64, 128}, {100, 149, 128, 256}, {150, 199, 128, 512}}, 198},
  };
  return sets;
}

// GoogleTest finds this by argument-dependent lookup and prints the set's name for a parameter
// instead of its raw bytes.
void PrintTo(const DamageSet& set, std::ostream* out) { *out << set.name; }

// Needs three channels. The comparisons give masks that are nonzero where channels differ, and two
// equal pairs are enough to make all three equal.
bool grey(const cv::Mat& bgr) {
  std::vector<cv::Mat> c;
  cv::split(bgr, c);
  return cv::countNonZero(c[0] != c[1]) == 0 && cv::countNonZero(c[1] != c[2]) == 0;
}

class DamageImageSetsTest : public ::testing::TestWithParam<DamageSet> {};

// Every image read with OpenCV: count, size per index range, PNG form and light damage on black.
TEST_P(DamageImageSetsTest, CountsSizesAndFormMatchTheTable) {
  const DamageSet& expected = GetParam();
  const ImageSet& set = expected.set();
  ASSERT_EQ(set.size(), expected.count);
  int grey_images = 0;
  for (const SizeRange& range : expected.ranges) {
    for (std::size_t i = range.first; i <= range.last; ++i) {
      SCOPED_TRACE(std::string(expected.name) + " " + std::to_string(i));
      const cv::Mat image = test::decode(set[i]);
      ASSERT_FALSE(image.empty());
      EXPECT_EQ(image.cols, range.width);
      EXPECT_EQ(image.rows, range.height);
      ASSERT_EQ(image.type(), CV_8UC3);
      const test::PngLayout layout = test::png_layout(set[i]);
      // The list must match exactly, so the pixel data has to sit in a single IDAT chunk. Colour
      // type 2 is RGB without alpha, which grey images use too.
      EXPECT_EQ(layout.chunks, (std::vector<std::string>{"IHDR", "tEXt", "IDAT", "IEND"}));
      EXPECT_EQ(layout.colour_type, 2);
      EXPECT_EQ(layout.bit_depth, 8);
      EXPECT_EQ(layout.interlace, 0);
      // Light damage in the middle, black along the border.
      double low = 0, high = 0;
      // minMaxLoc takes only single-channel data when it reports no positions for more, so the
      // pixels are viewed as one channel.
      cv::minMaxLoc(image.reshape(1), &low, &high);
      EXPECT_GE(high, 96);
      // Cloned because blanking the middle in place would also wipe the pixels that grey() reads
      // below.
      cv::Mat border = image.clone();
      border(cv::Rect(2, 2, image.cols - 4, image.rows - 4)).setTo(0);
      // The mean covers the first channel of the whole image, zeroed middle included. At 16x16 a
      // limit of 8 allows a sum of 2048 over the 112 border pixels.
      EXPECT_LE(cv::mean(border)[0], 8.0);
      grey_images += grey(image);
    }
  }
  EXPECT_EQ(grey_images, expected.grey_images);
}

INSTANTIATE_TEST_SUITE_P(Builtin, DamageImageSetsTest, ::testing::ValuesIn(damage_sets()),
                         [](const auto& info) { return std::string(info.param.name); });

// A few images of each kind, raw and laid over a frame, for a person to look at.
TEST(DamageImageSets, ContactSheetIsWritten) {
  constexpr int tile = 160;
  // Six picks per row and three rows, matching the 6 x 3 cells of the canvases below; more would
  // place a cell outside them.
  const std::vector<std::pair<const ImageSet*, std::vector<std::size_t>>> picks = {
      {&dust_image_set(), {0, 1, 200, 400, 600, 601}},
      {&hairs_image_set(), {0, 1, 200, 201, 400, 401}},
      {&scratches_image_set(), {0, 1, 50, 100, 150, 151}}};
  cv::Mat tiles(tile * 3, tile * 6, CV_8UC3, cv::Scalar(24, 24, 24));
  // The frame: a soft mid-grey gradient that damage shows up on.
  cv::Mat frame(tile * 3, tile * 6, CV_32FC3);
  for (int y = 0; y < frame.rows; ++y)
    for (int x = 0; x < frame.cols; ++x)
      frame.at<cv::Vec3f>(y, x) = cv::Vec3f(0.25f + 0.2f * x / frame.cols, 0.3f + 0.1f * y / frame.rows, 0.35f);
  for (std::size_t row = 0; row < picks.size(); ++row) {
    for (std::size_t col = 0; col < picks[row].second.size(); ++col) {
      cv::Mat image = test::decode((*picks[row].first)[picks[row].second[col]]);
      ASSERT_FALSE(image.empty());
      // Shrinks but never enlarges: a 256x1024 scratch gets 160 / 1024 and becomes 40x160, then
      // sits 60 pixels in from the cell's left edge. A 16x16 speck keeps its size.
      const double scale = std::min(1.0, double(tile) / std::max(image.cols, image.rows));
      cv::resize(image, image, cv::Size(), scale, scale, cv::INTER_AREA);
      const cv::Rect at(int(col) * tile + (tile - image.cols) / 2, int(row) * tile + (tile - image.rows) / 2,
                        image.cols, image.rows);
      image.copyTo(tiles(at));
      // Light damage screened over the frame in the same cell.
      cv::Mat light;
      image.convertTo(light, CV_32FC3, 1.0 / 255);
      // Screening is 1 - (1 - frame) * (1 - light): 0.3 under light of 0.5 gives 1 - 0.7 * 0.5 =
      // 0.65. Black leaves the frame as it is.
      const cv::Mat unlit = cv::Scalar::all(1) - frame(at);
      const cv::Mat screened = cv::Scalar::all(1) - unlit.mul(cv::Scalar::all(1) - light);
      screened.copyTo(frame(at));
    }
  }
  cv::Mat over;
  frame.convertTo(over, CV_8UC3, 255);
  cv::Mat sheet;
  // vconcat needs equal widths and types, hence the conversion of the float frame to 8 bits first.
  cv::vconcat(tiles, over, sheet);
  const std::string path = std::string(LUMIDREX_TEST_BINARY_DIR) + "/damage_contact_sheet.png";
  ASSERT_TRUE(cv::imwrite(path, sheet));
  EXPECT_FALSE(cv::imread(path).empty());
}

}  // namespace
}  // namespace lumidrex
