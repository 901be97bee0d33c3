#pragma once
// Small mappings from ranged state parameters to the values kernels take.

#include "lumidrex/state/Bloom.h"
#include "lumidrex/state/RangeValue.h"

namespace lumidrex {

// (value - min) / (max - min) + min.
float normalise_parameter(const RangeValue& range);
// x 0.68 + x^2 0.12 + 0.2 with x = normalise_parameter(range).
float optical_response(const RangeValue& range);
// The same over a plain {value, min, max} record.
float normalise_parameter(const RangeTriple& range);
float optical_response(const RangeTriple& range);
// (1 - (value - min) / (max - min)) 0.5 + 0.5.
float inverse_half_parameter(const RangeValue& range);
// The same over the bloom thresholds, with upper_value in the place of value.
float inverse_half_parameter(const states::Bloom::Thresholds& thresholds);
// remap_parameter(diffusion_amount) x 12.
float bloom_diffusion_spread(const states::Bloom::Settings& bloom);
// remap_parameter(bloom.diffusion_amount) x 36: the radius of the bloom's fast blur.
float bloom_blur_radius(const states::Bloom& bloom);

}  // namespace lumidrex
