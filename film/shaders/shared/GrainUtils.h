#ifndef LUMIDREX_SHADERS_SHARED_GRAIN_UTILS_H
#define LUMIDREX_SHADERS_SHARED_GRAIN_UTILS_H
// Grain helpers: the overlay blend, Gaussian tone weights, gradient noise and the aspect-true
// rotation of coordinates. Film and scan grain, film compression and the colour head use them.
//
// Most come for one value (float) and for a run of eight (float8) from one body: the CPU device
// runs explicit vector arithmetic at full width but most kernels one work item at a time, and
// its sin, dot and vector floor are calls per work item, so the grain kernels work on runs.
#ifdef __OPENCL_VERSION__

// Per channel: 2 base blend below one half, else the screen form; clamped to [0, 1].
// Gaussian weight of a luma around mu with width 0.2.
#define QVRT_GRAIN_TONES(T)                                                                          \
  QVRT_FUNC T blendOverlay(T base, T blend) {                                                        \
    return clamp(base <= 0.5f ? 2.0f * base * blend : 1.0f - 2.0f * (1.0f - base) * (1.0f - blend), \
                 0.0f, 1.0f);                                                                        \
  }                                                                                                  \
  QVRT_FUNC T get_grain_opacity(T luma, float mu) {                                                  \
    const T d = (luma - mu) / 0.2f;                                                                  \
    return exp(-0.5f * d * d);                                                                       \
  }
QVRT_GRAIN_TONES(float)
QVRT_GRAIN_TONES(float8)

QVRT_FUNC float3 blendOverlay(float3 base, float3 blend) {
  return (float3)(blendOverlay(base.x, blend.x), blendOverlay(base.y, blend.y), blendOverlay(base.z, blend.z));
}

// Gaussian weights of a luma around mu, for a pixel and for a run (lanes.h).
#define QVRT_SPLIT_WEIGHTS(T)                                                                     \
  QVRT_FUNC T geforce_pow2(T x) { return x * x; }                                                 \
  QVRT_FUNC T op_pow(T x) { return x * x; }                                                       \
  QVRT_FUNC T get_split_opacity(T luma, float mu, float width) {                                  \
    return lane_exp(-0.5f * geforce_pow2((luma - mu) / width));                                        \
  }                                                                                               \
  QVRT_FUNC T get_split_compression(T luma, float mu, float width) {                              \
    return lane_exp(-0.5f * op_pow((luma - mu) / width));                                              \
  }
QVRT_SPLIT_WEIGHTS(float)
QVRT_SPLIT_WEIGHTS(Lanes)
#undef QVRT_SPLIT_WEIGHTS

// The kernel library's integer hash on every lane.
QVRT_FUNC uint hash_lanes(uint x) { return hash(x); }
QVRT_FUNC uint8 hash_lanes(uint8 x) {
  x += (x << 10u);
  x ^= (x >> 6u);
  x += (x << 3u);
  x ^= (x >> 11u);
  x += (x << 15u);
  return x;
}

// T the value type, I and U its integer types, Cell the name of its noise cell record.
//
// grain_sin, grain_cos: within an ulp of sin and cos for |x| up to about 10^5; the angle is
// reduced by multiples of pi/2 in three parts, then a polynomial on [-pi/4, pi/4].
// rnm_seed, rnm_value: rnm's value before its fractions, sin((x + timer) 12.9898 + (y + timer)
// 78.233) 43758.5453, and one value of rnm from it, fract(n factor) 2 - 1 (factors 1, 1.2154,
// 1.3453 and 1.3647).
// noise_cell: the cell of the noise lattice around (x, y): the place inside it, its fade
// weights and the permutations (rnm(corner, timer).w) of its four corners scaled by `unit`.
// noise_corner: a corner's gradient (rnm(perm, z).xyz * 4 - 1) dotted with the offset from it.
// noise_layer: the noise of one z layer of a cell (z its coordinate in units, dz the offset
// along z), faded along x, then y.
// random_lanes: random((x, y, z, w)) of the kernel library. snoise_x: snoise(t, (x, y, z, w)).x.
// coord_rot_lanes: coord_rot((x, y), angle, width, height).
#define QVRT_GRAIN_NOISE(T, I, U, Cell)                                                                  \
  QVRT_FUNC T grain_quadrant_sin(T x, int shift) {                                                       \
    const T k = rint(x * 0.63661977236758134f);                                                          \
    T r = fma(k, (T)(-1.5707963705062866f), x);                                                          \
    r = fma(k, (T)(4.3711388286737929e-8f), r);                                                          \
    r = fma(k, (T)(1.7151245100059206e-15f), r);                                                         \
    const I q = (convert_##I(clamp(k, -1073741824.0f, 1073741824.0f)) + shift) & 3;                      \
    const T r2 = r * r;                                                                                  \
    const T s = fma(r * r2, fma(r2, fma(r2, (T)(-1.9515295891e-4f), (T)(8.3321608736e-3f)),              \
                                (T)(-1.6666654611e-1f)), r);                                             \
    const T c = fma(r2 * r2, fma(r2, fma(r2, (T)(2.443315711809948e-5f), (T)(-1.388731625493765e-3f)),   \
                                 (T)(4.166664568298827e-2f)), fma(r2, (T)(-0.5f), (T)(1.0f)));           \
    const T v = select(s, c, (q & 1) != 0);                                                              \
    return select(v, -v, (q & 2) != 0);                                                                  \
  }                                                                                                      \
  QVRT_FUNC T grain_sin(T x) { return grain_quadrant_sin(x, 0); }                                        \
  QVRT_FUNC T grain_cos(T x) { return grain_quadrant_sin(x, 1); }                                        \
                                                                                                         \
  QVRT_FUNC T rnm_seed(T x, T y, T timer) {                                                              \
    return grain_sin((x + timer) * 12.9898f + (y + timer) * 78.233f) * 43758.5453f;                      \
  }                                                                                                      \
  QVRT_FUNC T rnm_value(T n, float factor) {                                                             \
    const T m = n * factor;                                                                              \
    return (m - floor(m)) * 2.0f - 1.0f;                                                                 \
  }                                                                                                      \
  QVRT_FUNC T fade(T t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }                         \
                                                                                                         \
  typedef struct {                                                                                       \
    T fx, fy, wx, wy;                                                                                    \
    T p00, p10, p01, p11;                                                                                \
  } Cell;                                                                                                \
  QVRT_FUNC Cell noise_cell(T x, T y, T timer, float unit) {                                             \
    Cell cell;                                                                                           \
    const T cx = floor(x), cy = floor(y);                                                                \
    const T x0 = unit * cx + unit * 0.5f, y0 = unit * cy + unit * 0.5f;                                  \
    const T x1 = x0 + unit, y1 = y0 + unit;                                                              \
    cell.fx = x - cx;                                                                                    \
    cell.fy = y - cy;                                                                                    \
    cell.wx = fade(cell.fx);                                                                             \
    cell.wy = fade(cell.fy);                                                                             \
    cell.p00 = rnm_value(rnm_seed(x0, y0, timer), 1.3647f);                                              \
    cell.p10 = rnm_value(rnm_seed(x1, y0, timer), 1.3647f);                                              \
    cell.p01 = rnm_value(rnm_seed(x0, y1, timer), 1.3647f);                                              \
    cell.p11 = rnm_value(rnm_seed(x1, y1, timer), 1.3647f);                                              \
    return cell;                                                                                         \
  }                                                                                                      \
  QVRT_FUNC T noise_corner(T perm, float z, T timer, T dx, T dy, float dz) {                             \
    const T n = rnm_seed(perm, (T)(z), timer);                                                           \
    return (rnm_value(n, 1.0f) * 4.0f - 1.0f) * dx + (rnm_value(n, 1.2154f) * 4.0f - 1.0f) * dy +        \
           (rnm_value(n, 1.3453f) * 4.0f - 1.0f) * dz;                                                   \
  }                                                                                                      \
  QVRT_FUNC T noise_layer(Cell cell, float z, T timer, float dz) {                                       \
    const T n00 = noise_corner(cell.p00, z, timer, cell.fx, cell.fy, dz);                                \
    const T n10 = noise_corner(cell.p10, z, timer, cell.fx - 1.0f, cell.fy, dz);                         \
    const T n01 = noise_corner(cell.p01, z, timer, cell.fx, cell.fy - 1.0f, dz);                         \
    const T n11 = noise_corner(cell.p11, z, timer, cell.fx - 1.0f, cell.fy - 1.0f, dz);                  \
    return mix(mix(n00, n10, cell.wx), mix(n01, n11, cell.wx), cell.wy);                                 \
  }                                                                                                      \
                                                                                                         \
  QVRT_FUNC T random_lanes(T x, T y, T z, T w) {                                                         \
    const U h = hash_lanes(as_##U(x) ^ hash_lanes(as_##U(y)) ^ hash_lanes(as_##U(z)) ^ hash_lanes(as_##U(w))); \
    return as_##T((h & ieeeMantissa) | ieeeOne) - 1.0f;                                                  \
  }                                                                                                      \
  QVRT_FUNC T snoise_x(float t, T x, T y, T z, T w) {                                                    \
    const T r = random_lanes(x, y, z, w);                                                                \
    const T u = random_lanes(mix(r, (T)(t), t * x), mix(r, (T)(t), t * y), mix(r, (T)(t), t * z),        \
                             mix(r, (T)(t), t * w));                                                     \
    const T j = 0.5f * u;                                                                                \
    return floor((j - floor(j)) * 7.0f) * u - 1.0f;                                                      \
  }                                                                                                      \
  QVRT_FUNC void coord_rot_lanes(T x, T y, T angle, float width, float height, T* rx, T* ry) {           \
    const float a = width / height;                                                                      \
    const T c = grain_cos(angle), s = grain_sin(angle);                                                  \
    const T u = 2.0f * x - 1.0f, v = 2.0f * y - 1.0f;                                                    \
    *rx = (u * a * c - v * s) / a * 0.5f + 0.5f;                                                         \
    *ry = (v * c + u * a * s) * 0.5f + 0.5f;                                                             \
  }
QVRT_GRAIN_NOISE(float, int, uint, NoiseCell)
QVRT_GRAIN_NOISE(float8, int8, uint8, NoiseCell8)

// The z coordinate in units of the corners of the layer at whole z cz.
QVRT_FUNC float noise_layer_z(float cz, float unit) { return unit * cz + unit * 0.5f; }

// Four pseudo-random values in [-1, 1) from a position and a timer.
QVRT_FUNC float4 rnm(float2 tc, float timer) {
  const float n = rnm_seed(tc.x, tc.y, timer);
  return (float4)(rnm_value(n, 1.0f), rnm_value(n, 1.2154f), rnm_value(n, 1.3453f), rnm_value(n, 1.3647f));
}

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
  float x, y;
  coord_rot_lanes(tc.x, tc.y, angle, width, height, &x, &y);
  return (float2)(x, y);
}

#endif
#endif
