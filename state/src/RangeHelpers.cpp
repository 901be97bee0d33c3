/*
 * Derives effect parameters from ranged settings: an optical response curve, an inverted
 * half-scale factor and two bloom sizes. The overloads for other range types copy value and limits
 * into a RangeValue and call the main version.
 */
#include "lumidrex/state/RangeHelpers.h"

namespace lumidrex {

float normalise_parameter(const RangeValue& range) {
  return (range.value - range.min) / (range.max - range.min) + range.min;
}

float optical_response(const RangeValue& range) {
  const float x = normalise_parameter(range);
  // For x = 0 this gives 0.2, for x = 0.5 it gives 0.57 and for x = 1 it gives 1.
  return x * 0.68f + x * x * 0.12f + 0.2f;
}

float normalise_parameter(const RangeTriple& range) {
  return normalise_parameter(RangeValue{range.value, range.min, range.max, 0.0f, 0.0f});
}

float optical_response(const RangeTriple& range) {
  return optical_response(RangeValue{range.value, range.min, range.max, 0.0f, 0.0f});
}

float inverse_half_parameter(const RangeValue& range) {
  // Falls from 1 at the minimum to 0.5 at the maximum; halfway it is 0.75.
  return (1.0f - (range.value - range.min) / (range.max - range.min)) * 0.5f + 0.5f;
}

float inverse_half_parameter(const states::Bloom::Thresholds& thresholds) {
  return inverse_half_parameter(RangeValue{thresholds.upper_value, thresholds.min, thresholds.max, 0.0f, 0.0f});
}

float bloom_diffusion_spread(const states::Bloom::Settings& bloom) {
  return remap_parameter(bloom.diffusion_amount) * 12.0f;
}

// Three times the factor used for the spread: a remapped amount of 0.5 gives a radius of 18 and a
// spread of 6.
float bloom_blur_radius(const states::Bloom& bloom) { return remap_parameter(bloom.bloom.diffusion_amount) * 36.0f; }

}  // namespace lumidrex
