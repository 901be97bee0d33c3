#include "PatchDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "lumidrex/film/effects/Warp.h"
#include "lumidrex/state/RangeValue.h"

namespace lumidrex::impl {

PatchRandom::PatchRandom() {
  std::random_device device;
  sources_.placement.seed(device());
  sources_.count.seed(device());
}

PatchRandom& PatchRandom::instance() {
  static PatchRandom random;
  return random;
}

void PatchRandom::seed(std::uint64_t seed) {
  std::lock_guard guard(mutex_);
  sources_ = Sources{};
  sources_.placement.seed(seed);
  sources_.count.seed(seed + 1);
}

patch_params_t draw_patch(const states::PatchState& state, std::int32_t& inverse_budget) {
  --inverse_budget;
  const auto& type = state.type_params;
  struct Draws {
    float u1, u2, a, sx, sy;
    std::array<float, 8> corners;
    float angle;
    int flip;
  };
  const Draws d = PatchRandom::instance().with_sources([&type](PatchRandom::Sources& s) {
    Draws r{};
    r.u1 = s.position(s.placement);
    r.u2 = s.position(s.placement);
    r.a = s.opacity(s.placement);
    r.sx = s.scale(s.placement);
    r.sy = s.scale(s.placement);
    for (float& o : r.corners) o = s.corner(s.placement);
    r.angle = type.random_rotation ? s.rotation(s.placement) : 0.0f;
    r.flip = s.flip(s.placement);
    return r;
  });

  const float scale = remap_parameter(state.scale);
  patch_params_t p{};
  p.position = {d.u1, d.u2};
  p.scale = {type.random_scale_x ? d.sx * scale : 1.0f, type.random_scale_y ? d.sy * scale : 1.0f};
  p.viewport_scale = 0.0f;
  p.angle = d.angle;
  const auto& o = d.corners;
  const auto warp = WarpCorners::to_matrix({o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]}, type.random_warp);
  std::copy(warp.begin(), warp.end(), p.warp.m);
  p.opacity = d.a * remap_parameter(state.opacity);
  p.chromaticity = remap_parameter(state.chromaticity);
  p.inverse = inverse_budget > 0 ? 1u : 0u;
  p.flip_horizontal = d.flip == 1 || d.flip == 3 ? 1u : 0u;
  p.flip_vertical = d.flip == 2 || d.flip == 3 ? 1u : 0u;
  return p;
}

void fit_patch(patch_params_t& params, const states::PatchState& state, std::uint64_t width, std::uint64_t height) {
  // The viewport is the whole frame: origin (0, 0), size (1, 1).
  static const float reference = static_cast<float>(state.type_params.reference_size);
  const float w = static_cast<float>(width) / reference, h = static_cast<float>(height) / reference;
  const float factor = std::max(w, h);
  params.viewport_scale = factor;
  params.scale.x *= factor;
  params.scale.y *= factor;
}

PatchBox patch_box(const patch_params_t& params, std::int64_t patch_width, std::int64_t patch_height,
                   std::int64_t width, std::int64_t height) {
  const double vs = params.viewport_scale;
  const auto axis = [vs](double position, std::int64_t patch, std::int64_t frame) {
    const double half = std::ceil(static_cast<double>(patch) * vs * 2.0);
    const double centre = std::trunc(position * static_cast<double>(frame) - std::ceil(static_cast<double>(patch) * 0.5 * vs));
    const double lo = centre - half - 2.0, hi = centre + half + 3.0;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return std::pair<std::int64_t, std::int64_t>{0, frame};
    const double f = static_cast<double>(frame);
    return std::pair{static_cast<std::int64_t>(std::clamp(lo, 0.0, f)), static_cast<std::int64_t>(std::clamp(hi, 0.0, f))};
  };
  const auto [x0, x1] = axis(params.position.x, patch_width, width);
  const auto [y0, y1] = axis(params.position.y, patch_height, height);
  return {x0, y0, x1, y1};
}

}  // namespace lumidrex::impl
