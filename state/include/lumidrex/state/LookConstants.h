#pragma once
// Look constants that several subsystems read but no single record owns.

#include <string>
#include <vector>

#include "lumidrex/core/Vector.h"

namespace lumidrex {

// Film profile looked up when a look names no film.
extern const std::string default_film_id;

// Overlay colours from the darkest luminance band (0) to the brightest (15).
extern const std::vector<math::float3> false_color_palette;

inline constexpr int kFalseColorLevels = 16;

// The palette as 48 floats: R, G, B of colour 0, then of colour 1, and so on.
std::vector<float> false_color_palette_values();

}  // namespace lumidrex
