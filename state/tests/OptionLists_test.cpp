/*
 * Checks the option lists against their expected labels and values, and the colour charts against
 * their shape and contents. Charts are reached both by index through color_chart and directly by
 * name. A patch is read as lightness followed by two colour components that lie near zero for
 * neutral patches. Large charts may contain patches without a known value, which is_known_patch
 * tells apart.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lumidrex/state/ColorCharts.h"
#include "lumidrex/state/OptionLists.h"

namespace lumidrex::states {
namespace {

TEST(OptionLists, LabelsAndValues) {
  const struct {
    const OptionList& list;
    std::vector<std::string> labels;
    std::vector<int> values;
  } table[] = {
      {color_mode_options, {"Normal", "Luma"}, {0, 1}},
      {film_type_options, {"Negative", "Positive", "OFF"}, {0, 1, 2}},
      {orientation_options, {"Vertical", "Horizontal"}, {0, 1}},
      {lut_size_options, {"Small (17x17x17)", "Normal (33x33x33)"}, {0, 1}},
      {color_chart_options, {"SG140, R0 (Kelvo Lab)", "SG96, R0 (Kelvo Lab)", "CC24 Passport"}, {}},
  };
  for (const auto& row : table) {
    EXPECT_EQ(row.list.labels, row.labels);
    EXPECT_EQ(row.list.values, row.values);
  }
}

// Sums the row lengths instead of multiplying, so the count is right even if the rows differ in
// length.
std::size_t patches(const ColorChart& chart) {
  std::size_t n = 0;
  for (const auto& row : chart) n += row.size();
  return n;
}

TEST(ColorCharts, ShapesFollowTheChartList) {
  // Stops the test before the dereferences below if the first chart is missing. Indices follow the
  // order of the chart labels, and 3, one past the last, gives null.
  ASSERT_NE(color_chart(0), nullptr);
  EXPECT_EQ(color_chart(0)->size(), 10u);
  EXPECT_EQ(patches(*color_chart(0)), 140u);
  EXPECT_EQ(color_chart(1)->size(), 8u);
  EXPECT_EQ(patches(*color_chart(1)), 96u);
  EXPECT_EQ(color_chart(2)->size(), 4u);
  EXPECT_EQ(patches(*color_chart(2)), 24u);
  EXPECT_EQ(color_chart(3), nullptr);
  for (const auto* chart : {&sg140_chart, &sg96_chart, &cc24_chart}) {
    // Equal rows together with the counts above fix the widths: 140 patches in 10 rows make 14, 96
    // in 8 make 12, and 24 in 4 make 6.
    for (const auto& row : *chart) EXPECT_EQ(row.size(), chart->front().size());
  }
}

TEST(ColorCharts, PassportIsCompleteAndItsLastRowIsNeutral) {
  for (const auto& row : cc24_chart) {
    for (const auto& p : row) EXPECT_TRUE(is_known_patch(p));
  }
  EXPECT_FLOAT_EQ(cc24_chart[0][0](0), 32.32f);
  EXPECT_FLOAT_EQ(cc24_chart[2][3](2), 88.03f);
  const auto& neutral = cc24_chart[3];
  for (std::size_t i = 0; i < neutral.size(); ++i) {
    EXPECT_LT(std::fabs(neutral[i](1)), 1.5f);
    EXPECT_LT(std::fabs(neutral[i](2)), 1.5f);
    if (i > 0) {
      EXPECT_LT(neutral[i](0), neutral[i - 1](0));  // white to black
    }
  }
}

TEST(ColorCharts, LargeChartsHoldWhatIsKnownAndMarkTheRest) {
  EXPECT_FLOAT_EQ(sg140_chart[0][0](0), 96.71f);
  EXPECT_FLOAT_EQ(sg140_chart[0][0](1), -0.62f);
  EXPECT_FLOAT_EQ(sg140_chart[0][0](2), 2.06f);
  EXPECT_FLOAT_EQ(sg140_chart[1][1](1), 52.f);
  EXPECT_FLOAT_EQ(sg96_chart[0][0](0), 33.15f);
  // First row: white, grey, black repeated, ending grey, white.
  const float lightness[14] = {96.7f, 49.7f, 8.1f, 96.7f, 49.7f, 8.1f, 96.7f,
                               49.7f, 8.1f,  96.7f, 49.7f, 8.1f, 49.7f, 96.7f};
  // The expected numbers have one decimal, hence the tolerance: 96.71 passes as 96.7.
  for (int i = 0; i < 14; ++i) EXPECT_NEAR(sg140_chart[0][i](0), lightness[i], 0.05f);
  EXPECT_FALSE(is_known_patch(sg140_chart[5][5]));
  EXPECT_FALSE(is_known_patch(sg96_chart[7][11]));
}

TEST(ColorCharts, TheLargeChartHasANeutralFrame) {
  // First and last rows, and the first and last patch of every row: white, grey or black.
  const auto neutral = [](const math::float3& p) {
    // White is slightly off neutral, so it is compared with -0.65 and 2 instead of zero. The first
    // patch, 96.71, -0.62, 2.06, lies within 0.1 on each component.
    const bool white = std::fabs(p(0) - 96.7f) < 0.1f && std::fabs(p(1) + 0.65f) < 0.1f && std::fabs(p(2) - 2.f) < 0.1f;
    const bool grey = std::fabs(p(0) - 49.7f) < 0.1f && std::fabs(p(1)) < 1.f && std::fabs(p(2)) < 1.f;
    const bool black = std::fabs(p(0) - 8.1f) < 0.1f && std::fabs(p(1)) < 1.f && std::fabs(p(2)) < 1.f;
    return white || grey || black;
  };
  for (std::size_t row = 0; row < 10; ++row) {
    for (std::size_t i = 0; i < 14; ++i) {
      // Selects the border of the 10 by 14 grid, 44 patches in all; inner patches are not tested
      // here.
      const bool frame = row == 0 || row == 9 || i == 0 || i == 13;
      if (frame) {
        EXPECT_TRUE(neutral(sg140_chart[row][i])) << row << " " << i;
      }
    }
  }
}

}  // namespace
}  // namespace lumidrex::states
