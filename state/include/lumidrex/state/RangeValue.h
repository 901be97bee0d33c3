#pragma once
// Ranged settings: the user's value inside its range and the range the kernels take.

namespace lumidrex {

struct RangeValue {
  float value = 0.f;
  float min = 0.f;
  float max = 0.f;
  float out_min = 0.f;
  float out_max = 0.f;
};

// A ranged setting that the kernels take as it stands (no output range).
struct RangeTriple {
  float value = 0.f;
  float min = 0.f;
  float max = 0.f;
};

// Maps value from min..max onto out_min..out_max (max..min when inverted), without clamping.
// A range with min == max maps to out_min.
float remap_parameter(const RangeValue& range, bool inverted = false);

namespace states {

// Versioned cut point: used for black, white and compression points.
struct Cut {
  float value = 0.f;
  float min = 0.f;
  float max = 0.f;
};

}  // namespace states
}  // namespace lumidrex
