/*
 * Holds the geometry of a film format: where the gate window lies on its canvas, and how large a
 * gate or strip image must be for a given target. gate_center and gate_size feed fill_zoom, the
 * zoom at which the window covers the target; scale_zoom and lens_zoom map user settings onto
 * ranges that end at or derive from it. gate_texture_desc turns the result into the texture size
 * that the gate cache resamples to.
 */
#include "lumidrex/film/gate/OverscanBundleDefinition.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "lumidrex/core/Error.h"

namespace lumidrex {
namespace {

float x_of(const math::float2& point) { return point(0); }
float y_of(const math::float2& point) { return point(1); }

}  // namespace

// The centre as a fraction of the canvas. Super 8mm gives x = (780 + 3640) / 2 / 4096 = 0.54 and y
// = (50 + 2204) / 2 / 2254 = 0.5.
math::float2 OverscanBundleDefinition::gate_center() const {
  const float left = x_of(window[1]), top = y_of(window[1]);
  const float right = x_of(window[4]), bottom = y_of(window[2]);
  return math::float2{(left + right) / 2.f / x_of(window[0]), (top + bottom) / 2.f / y_of(window[0])};
}

// In canvas pixels, not a fraction: 2860 x 2154 for Super 8mm.
math::float2 OverscanBundleDefinition::gate_size() const {
  return math::float2{x_of(window[4]) - x_of(window[1]), y_of(window[2]) - y_of(window[1])};
}

const PatchDefinition& OverscanBundleDefinition::find_gate_shape(const std::string& shape_id) const {
  const auto found = std::find_if(shapes.begin(), shapes.end(),
                                  [&shape_id](const PatchDefinition& shape) { return shape.patch.id == shape_id; });
  if (found != shapes.end()) return *found;
  const Error error(ErrorCode::not_found, format_error("Gate %s not found: ", shape_id.c_str()));
  throw std::runtime_error(error.message());
}

// Compares image sets by address and shapes in order; ids, names and windows play no part.
bool same_frames(const OverscanBundleDefinition& a, const OverscanBundleDefinition& b) {
  const auto images = [](const PatchDefinition& p) { return p.images; };
  return std::ranges::equal(a.shapes, b.shapes, {}, images, images) &&
         a.perforation_negative.images == b.perforation_negative.images &&
         a.perforation_positive.images == b.perforation_positive.images;
}

float OverscanBundleDefinition::fill_zoom(const TextureDesc& target, const TextureDesc& image) const {
  const math::float2 size = gate_size();
  const math::float2 centre = gate_center();
  const float d = static_cast<float>(target.width) / static_cast<float>(image.width);
  const float zx = static_cast<float>(target.width) / (d * x_of(size));
  const float zy = static_cast<float>(target.height) / (d * y_of(size));
  // An off-centre window needs extra zoom to cover the target. With Super 8mm and image and target
  // both 4096x2254, zx = 1.432, zy = 1.046 and c = 1 + sqrt(0.0396) = 1.199, so the result is
  // about 1.717.
  const float c = std::max(1.f + std::sqrt(std::fabs(x_of(centre) - 0.5f)), 1.f + std::sqrt(std::fabs(y_of(centre) - 0.5f)));
  return std::max(zx, zy) * c;
}

float OverscanBundleDefinition::scale_zoom(const states::Overscan& overscan, const TextureDesc& target,
                                           const TextureDesc& image) const {
  const float fill = fill_zoom(target, image);
  return remap_parameter({overscan.scale.value, overscan.scale.min, overscan.scale.max, 1.f, fill});
}

float OverscanBundleDefinition::lens_zoom(const states::Overscan& overscan, const TextureDesc& target,
                                          const TextureDesc& image) const {
  const float z = fill_zoom(target, image);
  float m = 1.f;
  if (z > 0.f) {
    // Keeps m at or below 1 whichever side of 1 the fill zoom is on: z = 1.6 gives 0.625, while z
    // = 0.8 gives 1.25 and so falls back to 0.8.
    m = 1.f / z;
    if (m > 1.f) m = z;
  }
  return remap_parameter({overscan.lens_zoom.value, overscan.lens_zoom.min, overscan.lens_zoom.max, 1.f, m}, true);
}

TextureDesc OverscanBundleDefinition::gate_texture_desc(const states::Overscan& overscan, const TextureDesc& target,
                                                        const TextureDesc& image, bool fit_height) const {
  TextureDesc desc = image;
  if (fit_height) {
    // Keeps the aspect ratio and ignores the target's width: a 300x1000 strip for height 500
    // becomes 150x500.
    desc.width = static_cast<std::uint64_t>(std::floor(static_cast<float>(image.width) *
                                                       static_cast<float>(target.height) /
                                                       static_cast<float>(image.height)));
    desc.height = target.height;
    return desc;
  }
  const float s = scale_zoom(overscan, target, image);
  // The target's width sets the size and its height counts only through the zoom: a 4000x2200
  // image, target width 2000 and s = 1.5 give 3000x1650.
  desc.height = static_cast<std::uint64_t>(std::floor(static_cast<float>(target.width) /
                                                      static_cast<float>(image.width) *
                                                      static_cast<float>(image.height) * s));
  desc.width = static_cast<std::uint64_t>(std::floor(s * static_cast<float>(target.width)));
  return desc;
}

}  // namespace lumidrex
