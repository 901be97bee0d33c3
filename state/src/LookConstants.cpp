/*
 * Supplies the default film id and the false colour palette, the latter both as colour triples and
 * as a flat list of floats. Both forms come from one constexpr table, so they hold the same
 * colours in the same order.
 */
#include "lumidrex/state/LookConstants.h"

#include <array>

namespace lumidrex {
namespace {

// Constant-initialised, so readers during static initialisation see the values too.
constexpr std::array<float, 3 * kFalseColorLevels> kPalette = {
    0.28f, 0.16f, 0.31f,  // 0
    0.16f, 0.36f, 0.53f,  // 1
    0.22f, 0.48f, 0.61f,  // 2
    0.3f,  0.59f, 0.65f,  // 3
    0.42f, 0.6f,  0.63f,  // 4
    0.51f, 0.55f, 0.48f,  // 5
    0.48f, 0.7f,  0.35f,  // 6
    0.59f, 0.64f, 0.59f,  // 7
    0.84f, 0.53f, 0.5f,   // 8
    0.87f, 0.66f, 0.64f,  // 9
    0.85f, 0.86f, 0.78f,  // 10
    0.95f, 0.93f, 0.52f,  // 11
    1.f,   0.97f, 0.33f,  // 12
    0.95f, 0.65f, 0.23f,  // 13
    0.93f, 0.27f, 0.18f,  // 14
    0.8f,  0.1f,  0.05f,  // 15
};

std::vector<math::float3> make_palette() {
  std::vector<math::float3> colours;
  colours.reserve(kFalseColorLevels);
  // Steps by three, one row at a time: i = 3 reads elements 3, 4 and 5, which is row 1.
  for (std::size_t i = 0; i < kPalette.size(); i += 3) {
    colours.push_back(math::float3{kPalette[i], kPalette[i + 1], kPalette[i + 2]});
  }
  return colours;
}

}  // namespace

const std::string default_film_id = "kodak-vision3-250d";

// Built by a dynamic initialiser, so static initialisers in other translation units may run before
// it is filled.
const std::vector<math::float3> false_color_palette = make_palette();

// Reads the constexpr table and not the vector above, so its result does not depend on
// initialisation order.
std::vector<float> false_color_palette_values() {
  return {kPalette.begin(), kPalette.end()};
}

}  // namespace lumidrex
