/*
 * Draws the random placement of a damage patch, scales it to the frame and finds the pixels it can
 * change. The steps depend on each other in that order: draw_patch leaves viewport_scale at 0,
 * fit_patch sets it and enlarges the scales, and patch_box reads both. Randomness comes from the
 * PatchRandom singleton, with separate sources for placement and count so that drawing from one
 * does not shift the other. patch_box starts with a wide box and narrows it by running the
 * sampling transform backwards, keeping the wide one where that is impossible.
 */
#include "PatchDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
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
  // Replaces the distributions as well as the engines, since a distribution may carry state over
  // from earlier draws and a seed must reproduce the same sequence.
  sources_ = Sources{};
  sources_.placement.seed(seed);
  sources_.count.seed(seed + 1);
}

patch_params_t draw_patch(const states::PatchState& state, std::int32_t& inverse_budget) {
  // Counted down before the test below, so a budget of 3 marks the next two patches inverse and
  // not the third.
  --inverse_budget;
  const auto& type = state.type_params;
  struct Draws {
    float u1, u2, a, sx, sy;
    std::array<float, 8> corners;
    float angle;
    int flip;
  };
  // All numbers for a patch are taken in one call and in a fixed order; reordering them changes
  // every placement for a given seed. Scales and corners are drawn even when their switches are
  // off, so those switches do not shift later draws. Rotation is drawn only when enabled, so that
  // switch does.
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
  // An axis with random scaling off stays at 1 and ignores the scale setting too.
  p.scale = {type.random_scale_x ? d.sx * scale : 1.0f, type.random_scale_y ? d.sy * scale : 1.0f};
  p.viewport_scale = 0.0f;
  p.angle = d.angle;
  const auto& o = d.corners;
  const auto warp = WarpCorners::to_matrix({o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]}, type.random_warp);
  std::copy(warp.begin(), warp.end(), p.warp.m);
  p.opacity = d.a * remap_parameter(state.opacity);
  p.chromaticity = remap_parameter(state.chromaticity);
  p.inverse = inverse_budget > 0 ? 1u : 0u;
  // 1 flips horizontally, 2 vertically, 3 both ways; other values leave the patch as it is.
  p.flip_horizontal = d.flip == 1 || d.flip == 3 ? 1u : 0u;
  p.flip_vertical = d.flip == 2 || d.flip == 3 ? 1u : 0u;
  return p;
}

// Must run once per drawn patch, because it multiplies the scales in place. For 1920x1080 and a
// reference of 1000 the factor is max(1.92, 1.08) = 1.92; using one factor for both axes keeps the
// patch's proportions.
void fit_patch(patch_params_t& params, const states::PatchState& state, std::uint64_t width, std::uint64_t height) {
  // The viewport is the whole frame: origin (0, 0), size (1, 1).
  static const float reference = static_cast<float>(state.type_params.reference_size);
  const float w = static_cast<float>(width) / reference, h = static_cast<float>(height) / reference;
  const float factor = std::max(w, h);
  params.viewport_scale = factor;
  params.scale.x *= factor;
  params.scale.y *= factor;
}

namespace {

// Pixels of the patch's own grid (after the flips are undone) at which the device's sampling
// position lands on texel corner r of the patch image: the inverse of the rotation, scale and
// warp; none when the warp is singular or not finite there.
std::optional<std::array<double, 2>> grid_point(const patch_params_t& params, double sw, double sh,
                                                const std::array<double, 9>& inverse, double rx, double ry) {
  // The warp works with y pointing up, so y is flipped here and flipped back after the perspective
  // division.
  const double X = rx / sw, Y = 1.0 - ry / sh;
  const auto at = [&](int r) { return inverse[3 * r] * X + inverse[3 * r + 1] * Y + inverse[3 * r + 2]; };
  const double z = at(2);
  if (!(std::fabs(z) > 1e-12)) return std::nullopt;
  const double u1 = at(0) / z, v1 = 1.0 - at(1) / z;
  // A scale of 0 or less has no reciprocal to use. A zero scale also makes aspect 0, infinite or
  // NaN, and the finite check at the end then rejects the point.
  const double kx = params.scale.x <= 0.0f ? 100000.0 : 1.0 / params.scale.x;
  const double ky = params.scale.y <= 0.0f ? 100000.0 : 1.0 / params.scale.y;
  const double aspect = (sw * params.scale.x) / (sh * params.scale.y);
  // Centred coordinates, so rotation and scale act around the middle of the patch. For a patch 100
  // wide at scale 0.5, unrotated and unwarped, texel 100 gives a = 0.25 and qx = 75.
  const double a = (u1 - 0.5) / kx, b = (v1 - 0.5) / aspect / ky;
  const double c = std::cos(params.angle), s = std::sin(params.angle);
  const double u = c * a - s * b, v = (s * a + c * b) * aspect;
  double qx = (u + 0.5) * sw, qy = (v + 0.5) * sh;
  // Mirrors over pixel indices: in a width of 100, 75 becomes 24.
  if (params.flip_horizontal != 0) qx = sw - 1.0 - qx;
  if (params.flip_vertical != 0) qy = sh - 1.0 - qy;
  if (!std::isfinite(qx) || !std::isfinite(qy)) return std::nullopt;
  return std::array<double, 2>{qx, qy};
}

// The 3x3 inverse of the column-stored warp, row by row; none when singular.
std::optional<std::array<double, 9>> warp_inverse(const QVRT_WarpMatrix& w) {
  const auto m = [&](int r, int c) { return static_cast<double>(w.m[r + 3 * c]); };
  const double det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                     m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                     m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return std::nullopt;
  std::array<double, 9> inv{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Taking the two other rows and columns in cyclic order builds the sign into each cofactor,
      // so no alternating sign is needed. Rows come from c and columns from r, which does the
      // transposition.
      const int r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
      inv[3 * r + c] = (m(r0, c0) * m(r1, c1) - m(r0, c1) * m(r1, c0)) / det;
    }
  return inv;
}

}  // namespace

PatchBox patch_box(const patch_params_t& params, std::int64_t patch_width, std::int64_t patch_height,
                   std::int64_t width, std::int64_t height) {
  const double vs = params.viewport_scale;
  // The device's box test: around the centre, half-sizes of twice the patch by the viewport scale.
  const auto axis = [vs](double position, std::int64_t patch, std::int64_t frame) {
    const double half = std::ceil(static_cast<double>(patch) * vs * 2.0);
    const double centre = std::trunc(position * static_cast<double>(frame) - std::ceil(static_cast<double>(patch) * 0.5 * vs));
    // For position 0.5, patch 100, frame 1000 and viewport scale 1, half is 200 and centre 450,
    // giving 248 to 653.
    const double lo = centre - half - 2.0, hi = centre + half + 3.0;
    // A range that is not finite falls back to the whole frame on this axis, so no pixel is
    // missed.
    if (!std::isfinite(lo) || !std::isfinite(hi)) return std::pair<double, double>{0.0, static_cast<double>(frame)};
    return std::pair{lo, hi};
  };
  auto [x0, x1] = axis(params.position.x, patch_width, width);
  auto [y0, y1] = axis(params.position.y, patch_height, height);

  // Within it only the pixels whose sampling position lands on the patch image (texels -1 to
  // the size, as the device tests it) can change: the bounds of that region's four corners,
  // when the warp keeps the image on one side of its horizon.
  const double sw = static_cast<double>(patch_width), sh = static_cast<double>(patch_height);
  if (const auto inverse = warp_inverse(params.warp)) {
    std::array<std::array<double, 2>, 4> corners{};
    int side = 0;
    bool bounded = true;
    int i = 0;
    for (const double rx : {-1.0, sw})
      for (const double ry : {-1.0, sh}) {
        const double X = rx / sw, Y = 1.0 - ry / sh;
        const double z = (*inverse)[6] * X + (*inverse)[7] * Y + (*inverse)[8];
        const int sign = z > 0.0 ? 1 : z < 0.0 ? -1 : 0;
        // z is linear across the image, so one sign at all four corners means it is nowhere zero
        // between them. Only then does the image map to a quadrilateral bounded by its corners;
        // otherwise the wide box stands.
        if (sign == 0 || (side != 0 && sign != side)) bounded = false;
        side = sign;
        const auto q = grid_point(params, sw, sh, *inverse, rx, ry);
        if (!q) bounded = false;
        else corners[static_cast<std::size_t>(i)] = *q;
        ++i;
      }
    if (bounded) {
      // The patch size is halved as an integer, so a width of 101 gives 50.
      const double cx = std::trunc(params.position.x * static_cast<double>(width) - static_cast<double>(patch_width / 2));
      const double cy = std::trunc(params.position.y * static_cast<double>(height) - static_cast<double>(patch_height / 2));
      double lx = corners[0][0], hx = lx, ly = corners[0][1], hy = ly;
      for (const auto& q : corners) {
        lx = std::min(lx, q[0]);
        hx = std::max(hx, q[0]);
        ly = std::min(ly, q[1]);
        hy = std::max(hy, q[1]);
      }
      // Only narrows the wide box. In the example above, an unscaled, unrotated and unwarped patch
      // has corners at -1 and 100 around 450, so the range shrinks to about 447 to 553. The order
      // of arguments matters: std::max and std::min return the first one when the second is NaN.
      x0 = std::max(x0, cx + std::floor(lx) - 2.0);
      x1 = std::min(x1, cx + std::ceil(hx) + 3.0);
      y0 = std::max(y0, cy + std::floor(ly) - 2.0);
      y1 = std::min(y1, cy + std::ceil(hy) + 3.0);
    }
  }
  const auto clip = [](double v, std::int64_t frame) {
    // Clamped as a double first, since converting an out-of-range value to an integer is
    // undefined.
    return static_cast<std::int64_t>(std::clamp(v, 0.0, static_cast<double>(frame)));
  };
  // A patch outside the frame can yield an upper edge at or below the lower one, which means there
  // is nothing to draw.
  return {clip(x0, width), clip(y0, height), clip(x1, width), clip(y1, height)};
}

}  // namespace lumidrex::impl
