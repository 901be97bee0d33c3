/*
 * Pins the default film id and checks that the flat list of palette values holds the colour table
 * row by row, three channels to a colour.
 */
#include <gtest/gtest.h>

#include "lumidrex/state/LookConstants.h"

namespace lumidrex {
namespace {

TEST(LookConstants, DefaultFilm) { EXPECT_EQ(default_film_id, "kodak-vision3-250d"); }

TEST(LookConstants, PaletteValuesAreTheColoursInOrder) {
  const auto values = false_color_palette_values();
  ASSERT_EQ(values.size(), 48u);
  EXPECT_FLOAT_EQ(values[0], 0.28f);
  EXPECT_FLOAT_EQ(values[1], 0.16f);
  EXPECT_FLOAT_EQ(values[2], 0.31f);
  EXPECT_FLOAT_EQ(values[45], 0.8f);
  EXPECT_FLOAT_EQ(values[46], 0.1f);
  EXPECT_FLOAT_EQ(values[47], 0.05f);

  ASSERT_EQ(false_color_palette.size(), 16u);
  for (std::size_t i = 0; i < false_color_palette.size(); ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      // Colour i starts at index 3 * i, so 16 colours fill 48 values and the last one occupies 45,
      // 46 and 47. The comparison is exact because both sides should hold the same floats.
      EXPECT_EQ(false_color_palette[i](c), values[3 * i + c]) << i << " " << c;
      EXPECT_GE(values[3 * i + c], 0.f);
      EXPECT_LE(values[3 * i + c], 1.f);
    }
  }
  // A few rows from the middle of the table.
  EXPECT_FLOAT_EQ(false_color_palette[8](0), 0.84f);
  EXPECT_FLOAT_EQ(false_color_palette[12](0), 1.f);
  EXPECT_FLOAT_EQ(false_color_palette[12](2), 0.33f);
}

}  // namespace
}  // namespace lumidrex
