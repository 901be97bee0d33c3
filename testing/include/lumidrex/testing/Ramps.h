#pragma once
// Measures of a response along a ramp: how often it turns back and how sharply it bends.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace lumidrex::test {

// Turns of direction, each counted once the values have gone back by more than `hysteresis` from
// the last extreme (smaller wiggles are not turns).
inline int reversals(const std::vector<double>& values, double hysteresis) {
  if (values.empty()) return 0;
  int turns = 0, direction = 0;
  double low = values[0], high = values[0];
  for (const double v : values) {
    low = std::min(low, v);
    high = std::max(high, v);
    if (direction >= 0 && v < high - hysteresis) {
      turns += direction > 0;
      direction = -1;
      low = v;
    } else if (direction <= 0 && v > low + hysteresis) {
      turns += direction < 0;
      direction = 1;
      high = v;
    }
  }
  return turns;
}

// Largest second difference |v[k+1] - 2 v[k] + v[k-1]|.
inline double largest_bend(const std::vector<double>& values) {
  double bend = 0;
  for (std::size_t k = 1; k + 1 < values.size(); ++k)
    bend = std::max(bend, std::fabs(values[k + 1] - 2 * values[k] + values[k - 1]));
  return bend;
}

}  // namespace lumidrex::test
