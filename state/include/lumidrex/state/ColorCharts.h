#pragma once
// CIE L*a*b* reference values of the colour charts of the chart list, row by row.

#include <vector>

#include "lumidrex/core/Vector.h"

namespace lumidrex::states {

// A patch holds L*, a*, b*. Patches whose reference values are not known hold NaN.
using ColorChart = std::vector<std::vector<math::float3>>;

extern const ColorChart sg140_chart;  // "SG140, R0 (Kelvo Lab)", 10 x 14
extern const ColorChart sg96_chart;   // "SG96, R0 (Kelvo Lab)", 8 x 12
extern const ColorChart cc24_chart;   // "CC24 Passport", 4 x 6

// The chart named by entry index of the colour chart list, or nullptr.
const ColorChart* color_chart(int index);
bool is_known_patch(const math::float3& patch);

}  // namespace lumidrex::states
