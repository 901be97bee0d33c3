/*
 * Maps a setting linearly from its input range to its output range, without clamping.
 */
#include "lumidrex/state/RangeValue.h"

namespace lumidrex {

float remap_parameter(const RangeValue& range, bool inverted) {
  const float span = range.max - range.min;
  // Avoids dividing by zero when min equals max.
  if (span == 0.f) return range.out_min;
  // With value 2 in 1 to 5 and outputs 10 to 20, t is 0.25 and the result 12.5; inverted, 0.75 and
  // 17.5.
  const float t = inverted ? (range.max - range.value) / span : (range.value - range.min) / span;
  return range.out_min + (range.out_max - range.out_min) * t;
}

}  // namespace lumidrex
