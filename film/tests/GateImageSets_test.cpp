/*
 * Checks the pixels of the gate and perforation image sets against a table of expected geometry.
 * The parameterised test takes a format index and a kind, finds the set through set_of, reads
 * sizes from the encoded images, then decodes the frames and passes each to the checker for its
 * kind. The rows of artwork() must stand in the same order as overscan_bundle_definitions(),
 * because the index is the only link between them. Two further tests compare set pointers, to pin
 * down which formats share a set, and raw bytes, to show that neighbouring frames differ.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "ImageTestSupport.h"
#include "lumidrex/film/ImageHeader.h"
#include "lumidrex/film/gate/OverscanBundleDefinition.h"

namespace lumidrex {
namespace {

struct Hole {
  // Both rows are inclusive. A first_row of 0, or a last_row of height - 1, means the hole runs
  // off that end of the strip and has no edge there.
  int first_row, last_row;
};

// The artwork of each format as published: canvas, window, corner radius per style
// (Neat Normal, Neat Sharp, Neat Rounded), strip size, hole columns and rows.
struct Artwork {
  // Canvas size and window edges are in pixels; the perforation strips have this same height but
  // their own width.
  int width, height, left, top, right, bottom;
  // Indexed by kNormal, kSharp and kRounded. A radius of 0 is a square corner.
  std::array<int, 3> radii;
  int strip_width;
  // Inclusive columns, so the checks add 1 to the last one when they build a half-open rectangle.
  int hole_first_column, hole_last_column;
  std::vector<Hole> holes;
};

// Builds holes 560 rows apart, each 237 rows high counting both ends. For example, pitched(173, 4)
// gives 173-409, 733-969, 1293-1529 and 1853-2089.
std::vector<Hole> pitched(int first, int count) {
  std::vector<Hole> holes;
  for (int k = 0; k < count; ++k) holes.push_back({first + 560 * k, first + 560 * k + 236});
  return holes;
}

const std::vector<Artwork>& artwork() {
  static const std::vector<Artwork> table = {
      {4096, 2254, 780, 50, 3640, 2204, {100, 25, 300}, 1077, 265, 858, {{777, 1512}}},
      {4096, 2254, 620, 50, 3490, 2204, {50, 25, 175}, 663, 96, 567, {{0, 198}, {2076, 2253}}},
      {4420, 2254, 580, 50, 4260, 2204, {75, 25, 200}, 663, 96, 567, {{0, 198}, {2076, 2253}}},
      {4096, 2254, 380, 200, 3740, 2050, {50, 25, 200}, 663, 96, 567, {{0, 198}, {2076, 2253}}},
      {4096, 2254, 620, 50, 3490, 2204, {50, 25, 175}, 791, 226, 560, pitched(173, 4)},
      {4096, 1654, 624, 36, 3490, 1616, {50, 25, 175}, 790, 226, 560, pitched(153, 3)},
      {8400, 2808, 590, 50, 7800, 2750, {0, 25, 75}, 790, 226, 560, pitched(175, 5)},
  };
  return table;
}

// The order carries meaning: the first three values index Artwork::radii, the first four index a
// format's shapes, and everything from kNegative up is a perforation strip. kCounts and the names
// in test_name follow the same order.
enum Kind { kNormal, kSharp, kRounded, kOff, kNegative, kPositive };
constexpr std::array<std::size_t, 6> kCounts = {10, 10, 10, 1, 10, 10};
constexpr int kMargin = 16;  // pixels past which the soft, wandering window edge never reaches

// Returns the pointer itself, not a copy, so callers can tell a shared set from an equal one by
// comparing addresses.
const ImageSet* set_of(std::size_t format, int kind) {
  const OverscanBundleDefinition& f = overscan_bundle_definitions()[format];
  if (kind == kNegative) return f.perforation_negative.images;
  if (kind == kPositive) return f.perforation_positive.images;
  return f.shapes[kind].images;
}

int count(const cv::Mat& mask) { return cv::countNonZero(mask); }

cv::Mat alpha_of(const cv::Mat& bgra) {
  cv::Mat alpha;
  cv::extractChannel(bgra, alpha, 3);
  return alpha;
}

// Takes exclusive right and bottom bounds and cuts the result to the image, since OpenCV rejects a
// region that reaches outside its matrix. A rectangle with no height becomes empty and counts as
// 0, which happens above a hole that starts at row 0.
cv::Rect clipped(int x0, int y0, int x1, int y1, const cv::Mat& m) {
  return cv::Rect(x0, y0, x1 - x0, y1 - y0) & cv::Rect(0, 0, m.cols, m.rows);
}

void expect_gate_frame(const cv::Mat& image, const Artwork& a, int radius) {
  const cv::Mat alpha = alpha_of(image);
  const int m = kMargin;
  // The window is clear inside the polygon, short of the edge and the rounded corners.
  EXPECT_EQ(count(alpha(clipped(a.left + m, a.top + radius + m, a.right - m, a.bottom - radius - m, alpha))), 0);
  // With the rectangle above this forms a cross that misses all four corners. For radius 100 in
  // the first row it spans columns 896 to 3524 and rows 66 to 2188, upper bounds exclusive.
  EXPECT_EQ(count(alpha(clipped(a.left + radius + m, a.top + m, a.right - radius - m, a.bottom - m, alpha))), 0);
  // Outside the polygon the border is opaque black.
  cv::Mat rgb;
  cv::cvtColor(image, rgb, cv::COLOR_BGRA2GRAY);
  for (const cv::Rect r : {clipped(0, 0, a.width, a.top - m, alpha), clipped(0, a.bottom + m, a.width, a.height, alpha),
                           clipped(0, 0, a.left - m, a.height, alpha), clipped(a.right + m, 0, a.width, a.height, alpha)}) {
    EXPECT_EQ(count(alpha(r) != 255), 0) << r;
    EXPECT_EQ(count(rgb(r)), 0) << r;
  }
  // Corners: along each diagonal the edge crosses at r (1 - 1/sqrt 2).
  const double d = radius * (1 - 1 / std::sqrt(2.0));
  // Samples are taken this far either side of the crossing, measured along each axis. Radius 100
  // gives d of about 29.3, so the probes sit at 43.3 (clear) and 15.3 (opaque); radius 0 gives 14
  // and -14.
  const int o = 14;
  for (const auto& [sx, sy] : {std::pair{1, 1}, std::pair{1, -1}, std::pair{-1, -1}, std::pair{-1, 1}}) {
    const double cx = sx > 0 ? a.left : a.right, cy = sy > 0 ? a.top : a.bottom;
    // The signs point into the window from every corner, so a larger t is always further inside.
    const auto at = [&](double t) {
      return alpha.at<std::uint8_t>(static_cast<int>(std::floor(cy + sy * t)), static_cast<int>(std::floor(cx + sx * t)));
    };
    EXPECT_EQ(at(d + o), 0) << "inside corner " << sx << "," << sy;
    EXPECT_EQ(at(d - o), 255) << "outside corner " << sx << "," << sy;
  }
  // A soft edge: about one pixel in a hundred partly covered.
  const double partial = double(count((alpha > 0) & (alpha < 255))) / alpha.total();
  // On a 4096 by 2254 canvas these limits allow from 18,465 to 276,971 partly covered pixels.
  EXPECT_GT(partial, 0.002);
  EXPECT_LT(partial, 0.03);
}

// Two frames of a style differ only within reach of the window's edge.
void expect_differ_only_at_the_edge(const cv::Mat& a0, const cv::Mat& a1, const Artwork& a, int radius) {
  // Holds 255 where the two alpha masks differ. The permitted areas are then zeroed in place, so
  // whatever is left lies too far from the edge.
  cv::Mat diff = a0 != a1;
  EXPECT_GT(count(diff), 0);
  // Straight edges may differ within b pixels on either side. Corners need a larger square because
  // the arc cuts inwards: radius 100 gives c = 124, a square 148 pixels wide.
  const int b = 24, c = radius + b;
  for (const cv::Rect r :
       {clipped(a.left - b, a.top - b, a.right + b, a.top + b, diff), clipped(a.left - b, a.bottom - b, a.right + b, a.bottom + b, diff),
        clipped(a.left - b, a.top - b, a.left + b, a.bottom + b, diff), clipped(a.right - b, a.top - b, a.right + b, a.bottom + b, diff),
        clipped(a.left - b, a.top - b, a.left + c, a.top + c, diff), clipped(a.right - c, a.top - b, a.right + b, a.top + c, diff),
        clipped(a.left - b, a.bottom - c, a.left + c, a.bottom + b, diff), clipped(a.right - c, a.bottom - c, a.right + b, a.bottom + b, diff)})
    diff(r).setTo(0);
  EXPECT_EQ(count(diff), 0);
}

void expect_off_frame(const cv::Mat& image) {
  std::vector<cv::Mat> channels;
  cv::split(image, channels);
  // The colour must be white even though every pixel is fully transparent.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(count(channels[c] != 255), 0);
  EXPECT_EQ(count(channels[3]), 0);
}

void expect_perforation_strip(const cv::Mat& image, const Artwork& a, bool negative) {
  const cv::Mat alpha = alpha_of(image);
  // Clear left and right of the holes' columns, the inner edge column included.
  EXPECT_EQ(count(alpha(clipped(0, 0, a.hole_first_column, a.height, alpha))), 0);
  EXPECT_EQ(count(alpha(clipped(a.hole_last_column + 1, 0, a.strip_width, a.height, alpha))), 0);
  EXPECT_EQ(count(alpha.col(alpha.cols - 1)), 0);
  // Clear between the holes.
  int row = 0;
  // row is the first row not yet accounted for. Holes 0-198 and 2076-2253 leave one gap to check,
  // rows 199 to 2075; the spans before and after them are empty. Holes must therefore be listed
  // from top to bottom.
  for (const Hole& hole : a.holes) {
    EXPECT_EQ(count(alpha(clipped(0, row, a.strip_width, hole.first_row, alpha))), 0) << hole.first_row;
    row = hole.last_row + 1;
  }
  EXPECT_EQ(count(alpha(clipped(0, row, a.strip_width, a.height, alpha))), 0);
  // Each hole: opaque black or white well inside, reaching to within a few pixels of its stated edges.
  const int centre_column = (a.hole_first_column + a.hole_last_column) / 2;
  const std::uint8_t colour = negative ? 0 : 255;
  for (const Hole& hole : a.holes) {
    const int inset = 12;
    // The inset skips the soft edge, but a hole cut off by the end of the strip is solid right up
    // to it. Hole 777-1512 is tested from row 789 up to, but not including, 1501.
    const int top = hole.first_row == 0 ? 0 : hole.first_row + inset;
    const int bottom = hole.last_row == a.height - 1 ? a.height : hole.last_row + 1 - inset;
    const int middle = (hole.first_row + hole.last_row) / 2;
    // A cross through the hole, clear of its rounded corners.
    for (const cv::Rect inside : {clipped(centre_column - 20, top, centre_column + 20, bottom, alpha),
                                  clipped(a.hole_first_column + inset, middle - 20, a.hole_last_column + 1 - inset,
                                          middle + 20, alpha)}) {
      EXPECT_EQ(count(alpha(inside) != 255), 0) << hole.first_row;
      cv::Mat grey;
      cv::cvtColor(image(inside), grey, cv::COLOR_BGRA2GRAY);
      EXPECT_EQ(count(grey != colour), 0) << hole.first_row;
    }
    if (hole.first_row > 0) {
      // Nearer the edge than the inset, so some coverage is enough here and full opacity isn't
      // required.
      EXPECT_GT(alpha.at<std::uint8_t>(hole.first_row + 8, centre_column), 0);
    }
    if (hole.last_row < a.height - 1) {
      EXPECT_GT(alpha.at<std::uint8_t>(hole.last_row - 8, centre_column), 0);
    }
    EXPECT_GT(alpha.at<std::uint8_t>(middle, a.hole_first_column + 8), 0);
    EXPECT_GT(alpha.at<std::uint8_t>(middle, a.hole_last_column - 8), 0);
  }
  // Orange and cyan fringes along the hole edges.
  std::vector<cv::Mat> c;
  cv::split(image, c);
  cv::Mat red, blue;
  // Channels are in BGRA order, so 2 is red and 0 is blue. Signed 16-bit values keep the sign of
  // the difference.
  c[2].convertTo(red, CV_16S);
  c[0].convertTo(blue, CV_16S);
  // The alpha test keeps colour stored under fully transparent pixels from counting as a fringe.
  EXPECT_GT(count((red - blue > 80) & (alpha > 0)), 0);
  EXPECT_GT(count((blue - red > 80) & (alpha > 0)), 0);
}

void expect_png_form(std::span<const std::uint8_t> bytes) {
  const test::PngLayout layout = test::png_layout(bytes);
  // The whole list is compared, so an added, missing or reordered chunk fails.
  EXPECT_EQ(layout.chunks, (std::vector<std::string>{"IHDR", "pHYs", "iTXt", "IDAT", "IEND"}));
  EXPECT_EQ(layout.colour_type, 6);
  EXPECT_EQ(layout.bit_depth, 8);
  EXPECT_EQ(layout.interlace, 0);
  EXPECT_EQ(layout.phys_x, 2835u);
  EXPECT_EQ(layout.phys_y, 2835u);
  EXPECT_EQ(layout.phys_unit, 1);
}

class GateImageSetsTest : public ::testing::TestWithParam<std::tuple<std::size_t, int>> {};

// Every set: its count and sizes; a set that formats share is looked at closely once.
TEST_P(GateImageSetsTest, SetHoldsItsFramesWithEveryStatedProperty) {
  const auto [format, kind] = GetParam();
  const Artwork& a = artwork()[format];
  const ImageSet* set = set_of(format, kind);
  ASSERT_NE(set, nullptr);
  // These assertions stop the test before a null set is dereferenced or a wrong count is walked.
  ASSERT_EQ(set->size(), kCounts[kind]);
  const int width = kind >= kNegative ? a.strip_width : a.width;
  for (const auto& image : *set) {
    const auto size = read_image_size(image);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, static_cast<std::uint64_t>(width));
    EXPECT_EQ(size->height, static_cast<std::uint64_t>(a.height));
  }
  // The count and sizes above are still checked against this format's own row. Format 4 with
  // kNormal, for instance, returns here because format 1 holds the same set.
  for (std::size_t earlier = 0; earlier < format; ++earlier)
    if (set_of(earlier, kind) == set) return;  // shared with an earlier format, looked at there

  cv::Mat previous;
  for (std::size_t i = 0; i < set->size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    expect_png_form((*set)[i]);
    const cv::Mat image = test::decode((*set)[i]);
    ASSERT_EQ(image.type(), CV_8UC4);
    ASSERT_EQ(image.cols, width);
    ASSERT_EQ(image.rows, a.height);
    if (kind == kOff) {
      expect_off_frame(image);
    } else if (kind >= kNegative) {
      expect_perforation_strip(image, a, kind == kNegative);
    } else {
      expect_gate_frame(image, a, a.radii[kind]);
      const cv::Mat alpha = alpha_of(image);
      // Only neighbouring frames are compared, so ten frames give nine comparisons. alpha_of fills
      // a new matrix each time, which leaves previous intact although the assignment shares
      // pixels.
      if (!previous.empty()) expect_differ_only_at_the_edge(previous, alpha, a, a.radii[kind]);
      previous = alpha;
    }
  }
}

// GoogleTest needs unique names made of letters, digits or underscores; format 4 with kNegative
// becomes Format4PerforationNegative.
std::string test_name(const ::testing::TestParamInfo<std::tuple<std::size_t, int>>& info) {
  static const std::array<const char*, 6> kinds = {"NeatNormal", "NeatSharp", "NeatRounded",
                                                   "Off", "PerforationNegative", "PerforationPositive"};
  return "Format" + std::to_string(std::get<0>(info.param)) + kinds[std::get<1>(info.param)];
}

// Range excludes its upper bound, so this makes 7 × 6 = 42 tests.
INSTANTIATE_TEST_SUITE_P(Builtin, GateImageSetsTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 7), ::testing::Range(0, 6)), test_name);

TEST(GateImageSets, SharedSetsAreOneSetAndDecodeIdentically) {
  // Standard 16mm (1) and Super 35mm (4) gate styles; the 16mm strips (1, 2, 3).
  for (const int kind : {kNormal, kSharp, kRounded}) {
    EXPECT_EQ(set_of(1, kind), set_of(4, kind));
    // The first and last of the ten frames.
    for (const std::size_t frame : {std::size_t{0}, std::size_t{9}}) {
      const cv::Mat a = test::decode((*set_of(1, kind))[frame]);
      const cv::Mat b = test::decode((*set_of(4, kind))[frame]);
      ASSERT_FALSE(a.empty());
      EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0.0);
    }
  }
  for (const int kind : {kNegative, kPositive}) {
    EXPECT_EQ(set_of(1, kind), set_of(2, kind));
    EXPECT_EQ(set_of(1, kind), set_of(3, kind));
  }
  // Every other set is a format's own, OFF sets included.
  for (std::size_t f = 0; f < 7; ++f)
    for (std::size_t g = f + 1; g < 7; ++g)
      for (const int kind : {kNormal, kSharp, kRounded, kOff, kNegative, kPositive}) {
        // Relies on f < g. Strips of formats 2 and 3 are shared, while 3 and 4 fail g <= 3; kOff
        // satisfies neither half.
        const bool shared = (kind <= kRounded && f == 1 && g == 4) || (kind >= kNegative && f >= 1 && g <= 3);
        EXPECT_EQ(set_of(f, kind) == set_of(g, kind), shared) << f << " " << g << " " << kind;
      }
}

TEST(GateImageSets, FramesOfAStyleAreDistinctFiles) {
  // kOff is left out because its set has a single image and so no neighbour to compare.
  for (std::size_t f = 0; f < 7; ++f)
    for (const int kind : {kNormal, kSharp, kRounded, kNegative, kPositive}) {
      const ImageSet& set = *set_of(f, kind);
      for (std::size_t i = 1; i < set.size(); ++i)
        EXPECT_FALSE(std::equal(set[i].begin(), set[i].end(), set[i - 1].begin(), set[i - 1].end())) << f << " " << kind << " " << i;
    }
}

}  // namespace
}  // namespace lumidrex
