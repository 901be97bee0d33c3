/*
 * Checks the helpers that turn a value and its bounds into a response, with inputs simple enough
 * to work out by hand.
 */
#include <gtest/gtest.h>

#include "lumidrex/state/RangeHelpers.h"

namespace lumidrex {
namespace {

TEST(RangeHelpers, MapRangedValues) {
  const RangeValue five{5.f, 0.f, 10.f, 0.f, 1.f};
  EXPECT_FLOAT_EQ(normalise_parameter(five), 0.5f);
  EXPECT_FLOAT_EQ(optical_response(five), 0.57f);
  EXPECT_FLOAT_EQ(inverse_half_parameter(five), 0.75f);
  // min takes part twice in the normalised value.
  EXPECT_FLOAT_EQ(normalise_parameter(RangeValue{6.f, 2.f, 10.f, 0.f, 1.f}), 2.5f);
  // A plain {value, min, max} record maps alike.
  EXPECT_FLOAT_EQ(optical_response(RangeTriple{5.f, 0.f, 10.f}), 0.57f);
  EXPECT_FLOAT_EQ(normalise_parameter(RangeTriple{6.f, 2.f, 10.f}), 2.5f);

  states::Bloom::Thresholds thresholds;  // 80 of 0..100
  // The normalised value is 0.8, and 1 - 0.8 / 2 gives 0.6, just as 0.5 gave 0.75 above.
  EXPECT_FLOAT_EQ(inverse_half_parameter(thresholds), 0.6f);
}

TEST(RangeHelpers, BloomSpreadAndRadiusAreNotClamped) {
  states::Bloom bloom;
  bloom.bloom.diffusion_amount = RangeValue{2.f, 0.f, 10.f, 0.f, 1.f};
  EXPECT_FLOAT_EQ(bloom_diffusion_spread(bloom.bloom), 2.4f);
  EXPECT_FLOAT_EQ(bloom_blur_radius(bloom), 7.2f);
  // Lies above the maximum of 10, yet the spread keeps growing in proportion, from 2.4 to 14.4.
  // The radius stays three times the spread.
  bloom.bloom.diffusion_amount.value = 12.f;
  EXPECT_FLOAT_EQ(bloom_diffusion_spread(bloom.bloom), 14.4f);
  EXPECT_FLOAT_EQ(bloom_blur_radius(bloom), 43.2f);
}

}  // namespace
}  // namespace lumidrex
