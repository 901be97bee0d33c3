#ifndef LUMIDREX_SHADERS_SHARED_GRAIN_UTILS_H
#define LUMIDREX_SHADERS_SHARED_GRAIN_UTILS_H
// Grain helpers: the overlay blend, Gaussian tone weights, gradient noise and the aspect-true
// rotation of coordinates. Film and scan grain, film compression and the colour head use them.
#ifdef __OPENCL_VERSION__

QVRT_FUNC float geforce_pow2(float x) { return x * x; }
QVRT_FUNC float op_pow(float x) { return x * x; }

// Per channel: 2 base blend below one half, else the screen form; clamped to [0, 1].
QVRT_FUNC float blendOverlay(float base, float blend) {
  return clamp(base <= 0.5f ? 2.0f * base * blend : 1.0f - 2.0f * (1.0f - base) * (1.0f - blend), 0.0f, 1.0f);
}
QVRT_FUNC float3 blendOverlay(float3 base, float3 blend) {
  return (float3)(blendOverlay(base.x, blend.x), blendOverlay(base.y, blend.y), blendOverlay(base.z, blend.z));
}

// Gaussian weights of a luma around mu.
QVRT_FUNC float get_grain_opacity(float luma, float mu) { return exp(-0.5f * geforce_pow2((luma - mu) / 0.2f)); }
QVRT_FUNC float get_split_opacity(float luma, float mu, float width) {
  return exp(-0.5f * geforce_pow2((luma - mu) / width));
}
QVRT_FUNC float get_split_compression(float luma, float mu, float width) {
  return exp(-0.5f * op_pow((luma - mu) / width));
}

// sin x and cos x within an ulp of the built-in functions for |x| up to about 10^5, in
// straight-line arithmetic: the CPU device runs its built-in sin one value at a time, many
// times slower. The angle is reduced by multiples of pi/2 in three parts, then a polynomial on
// [-pi/4, pi/4]; the quadrant picks sine or cosine and the sign.
QVRT_FUNC float grain_quadrant_sin(float x, int shift) {
  const float k = rint(x * 0.63661977236758134f);
  float r = fma(k, -1.5707963705062866f, x);
  r = fma(k, 4.3711388286737929e-8f, r);
  r = fma(k, 1.7151245100059206e-15f, r);
  const int q = ((int)clamp(k, -1073741824.0f, 1073741824.0f) + shift) & 3;
  const float r2 = r * r;
  const float s = fma(r * r2, fma(r2, fma(r2, -1.9515295891e-4f, 8.3321608736e-3f), -1.6666654611e-1f), r);
  const float c = fma(r2 * r2, fma(r2, fma(r2, 2.443315711809948e-5f, -1.388731625493765e-3f), 4.166664568298827e-2f),
                      fma(r2, -0.5f, 1.0f));
  const float v = (q & 1) != 0 ? c : s;
  return (q & 2) != 0 ? -v : v;
}
QVRT_FUNC float grain_sin(float x) { return grain_quadrant_sin(x, 0); }
// cos x = sin(x + pi/2): one quadrant further.
QVRT_FUNC float grain_cos(float x) { return grain_quadrant_sin(x, 1); }

// The noise works on scalars: the CPU device vectorises a kernel across its work items only
// where the arithmetic is scalar, and its dot, vector floor and sin are calls per work item.

// rnm's value before its fractions: sin((x + timer) 12.9898 + (y + timer) 78.233) 43758.5453.
QVRT_FUNC float rnm_seed(float x, float y, float timer) {
  return grain_sin((x + timer) * 12.9898f + (y + timer) * 78.233f) * 43758.5453f;
}
// One value of rnm: fract(n factor) 2 - 1, with the factors 1, 1.2154, 1.3453 and 1.3647.
QVRT_FUNC float rnm_value(float n, float factor) { return fract(n * factor) * 2.0f - 1.0f; }

// Four pseudo-random values in [-1, 1) from a position and a timer.
QVRT_FUNC float4 rnm(float2 tc, float timer) {
  const float n = rnm_seed(tc.x, tc.y, timer);
  return (float4)(rnm_value(n, 1.0f), rnm_value(n, 1.2154f), rnm_value(n, 1.3453f), rnm_value(n, 1.3647f));
}

QVRT_FUNC float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// The cell of the noise lattice around (x, y): the place inside it, its fade weights and the
// permutations (rnm(corner, timer).w) of its four corners, the corners scaled by `unit`.
typedef struct {
  float fx, fy, wx, wy;
  float p00, p10, p01, p11;
} NoiseCell;

QVRT_FUNC NoiseCell noise_cell(float x, float y, float timer, float unit) {
  NoiseCell cell;
  const float cx = floor(x), cy = floor(y);
  const float x0 = unit * cx + unit * 0.5f, y0 = unit * cy + unit * 0.5f;
  const float x1 = x0 + unit, y1 = y0 + unit;
  cell.fx = x - cx;
  cell.fy = y - cy;
  cell.wx = fade(cell.fx);
  cell.wy = fade(cell.fy);
  cell.p00 = rnm_value(rnm_seed(x0, y0, timer), 1.3647f);
  cell.p10 = rnm_value(rnm_seed(x1, y0, timer), 1.3647f);
  cell.p01 = rnm_value(rnm_seed(x0, y1, timer), 1.3647f);
  cell.p11 = rnm_value(rnm_seed(x1, y1, timer), 1.3647f);
  return cell;
}

// A corner's gradient (rnm(perm, z).xyz * 4 - 1) dotted with the offset (dx, dy, dz) from it.
QVRT_FUNC float noise_corner(float perm, float z, float timer, float dx, float dy, float dz) {
  const float n = rnm_seed(perm, z, timer);
  return (rnm_value(n, 1.0f) * 4.0f - 1.0f) * dx + (rnm_value(n, 1.2154f) * 4.0f - 1.0f) * dy +
         (rnm_value(n, 1.3453f) * 4.0f - 1.0f) * dz;
}

// The noise of one z layer of a cell (z its lattice coordinate in units, dz the offset along z),
// faded along x, then y.
QVRT_FUNC float noise_layer(NoiseCell cell, float z, float timer, float dz) {
  const float n00 = noise_corner(cell.p00, z, timer, cell.fx, cell.fy, dz);
  const float n10 = noise_corner(cell.p10, z, timer, cell.fx - 1.0f, cell.fy, dz);
  const float n01 = noise_corner(cell.p01, z, timer, cell.fx, cell.fy - 1.0f, dz);
  const float n11 = noise_corner(cell.p11, z, timer, cell.fx - 1.0f, cell.fy - 1.0f, dz);
  return mix(mix(n00, n10, cell.wx), mix(n01, n11, cell.wx), cell.wy);
}

// The z coordinate of a layer's corners in units.
QVRT_FUNC float noise_layer_z(float cz, float unit) { return unit * cz + unit * 0.5f; }

// Gradient noise on a lattice of spacing 1; `unit` scales the lattice coordinates fed to rnm.
// On a whole z (the grain's layers) the upper layer has weight 0 and is not evaluated.
QVRT_FUNC float pnoise3D(float3 p, float timer, float unit) {
  const NoiseCell cell = noise_cell(p.x, p.y, timer, unit);
  const float cz = floor(p.z);
  const float fz = p.z - cz;
  const float wz = fade(fz);
  const float lower = noise_layer(cell, noise_layer_z(cz, unit), timer, fz);
  if (wz == 0.0f) return lower;
  return mix(lower, noise_layer(cell, noise_layer_z(cz, unit) + unit, timer, fz - 1.0f), wz);
}

QVRT_FUNC float4 grad4(float j, float4 ip) {
  float4 p;
  p.x = floor(fract(j * ip.x) * 7.0f) * ip.z - 1.0f;
  p.y = floor(fract(j * ip.y) * 7.0f) * ip.z - 1.0f;
  p.z = floor(fract(j * ip.z) * 7.0f) * ip.z - 1.0f;
  p.w = 1.5f - (fabs(p.x) + fabs(p.y) + fabs(p.z));
  return p;
}

// One random direction per position and timer: x, y and z are equal.
QVRT_FUNC float4 snoise(float t, float4 v) {
  const float r = random(v);
  const float u = random(mix((float4)(r), (float4)(t), (float4)(t) * v));
  return grad4(0.5f, (float4)(u));
}

// Rotation of a normalised coordinate about the centre by angle, true to the aspect ratio.
QVRT_FUNC float2 coord_rot(float2 tc, float angle, float width, float height) {
  const float a = width / height;
  const float c = grain_cos(angle), s = grain_sin(angle);
  const float x = (2.0f * tc.x - 1.0f) * a * c - (2.0f * tc.y - 1.0f) * s;
  const float y = (2.0f * tc.y - 1.0f) * c + (2.0f * tc.x - 1.0f) * a * s;
  return (float2)(x / a * 0.5f + 0.5f, y * 0.5f + 0.5f);
}

#endif
#endif
