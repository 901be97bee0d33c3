/*
 * Extracts a window of four floats from a texture record, giving none on a failed or short
 * readback.
 */
#include "lumidrex/film/RegionRecord.h"

#include <vector>

namespace lumidrex {

std::optional<std::array<float, 4>> region_of(const std::shared_ptr<TextureHolder>& record) {
  if (!record) return std::nullopt;
  std::vector<float> values;
  if (record->get_bytes(values) || values.size() < 4) return std::nullopt;
  const std::array<float, 4> window = {values[0], values[1], values[2], values[3]};
  // Negated comparisons also reject a NaN size.
  if (!(window[2] > 0.0f) || !(window[3] > 0.0f)) return std::nullopt;
  return window;
}

}  // namespace lumidrex
