/*
 * Checks remap_parameter, which carries a value linearly from its control range to its output
 * range, against typed-in results and with the default grain record.
 */
#include <gtest/gtest.h>

#include "lumidrex/state/Grain.h"
#include "lumidrex/state/RangeValue.h"

namespace lumidrex {
namespace {

TEST(RemapParameter, MapsOntoTheOutputRange) {
  struct Case {
    RangeValue range;
    bool inverted;
    float expected;
  };
  // For 75 in 100..0 the fraction is (75 - 100) / (0 - 100) = 0.25, and 0.1 + 0.25 * 15.9 = 4.075;
  // inverted uses one minus the fraction.
  const Case cases[] = {
      {{100, 0, 100, 0, 1}, false, 1.f},
      {{100, 0, 100, 0, 1}, true, 0.f},
      {{0, 0, 100, 0, 1}, true, 1.f},
      {{75, 100, 0, 0.1f, 16}, false, 4.075f},  // default grain resolution factor
      {{100, 100, 0, 0.1f, 16}, false, 0.1f},
      {{0, 100, 0, 0.1f, 16}, false, 16.f},
      {{0, -50, 50, 0.5f, 1.5f}, false, 1.f},
      {{150, 0, 100, 0, 1}, false, 1.5f},  // no clamping
      {{-100, 0, 100, 0, 2}, false, -2.f},
      {{5, 5, 5, 0.25f, 9}, false, 0.25f},  // empty range gives out_min
      {{7, 5, 5, 0.25f, 9}, true, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.range.value << " in " << c.range.min << ".." << c.range.max
                                    << (c.inverted ? " inverted" : ""));
    EXPECT_NEAR(remap_parameter(c.range, c.inverted), c.expected, 1e-5f);
  }
}

TEST(RemapParameter, DefaultGrainResolutionFalls) {
  const states::Grain grain;
  EXPECT_NEAR(remap_parameter(grain.resolution_factor), 4.075f, 1e-5f);
  // At 90 the fraction is 0.1 and the result 1.69, so a higher setting gives a smaller factor.
  RangeValue high = grain.resolution_factor;
  high.value = 90;
  EXPECT_LT(remap_parameter(high), remap_parameter(grain.resolution_factor));
}

}  // namespace
}  // namespace lumidrex
