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

// Four pseudo-random values in [-1, 1) from a position and a timer.
QVRT_FUNC float4 rnm(float2 tc, float timer) {
  const float n = sin(dot(tc + (float2)(timer, timer), (float2)(12.9898f, 78.233f))) * 43758.5453f;
  return (float4)(fract(n), fract(n * 1.2154f), fract(n * 1.3453f), fract(n * 1.3647f)) * 2.0f - 1.0f;
}

QVRT_FUNC float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Gradient noise on a lattice of spacing 1; `unit` scales the lattice coordinates fed to rnm.
QVRT_FUNC float pnoise3D(float3 p, float timer, float unit) {
  const float3 cell = floor(p);
  const float3 pi = unit * cell + unit * 0.5f;
  const float3 pf = p - cell;
  float n[2][2][2];
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      const float perm = rnm((float2)(pi.x + (float)i * unit, pi.y + (float)j * unit), timer).w;
      for (int k = 0; k < 2; ++k) {
        const float3 gradient = rnm((float2)(perm, pi.z + (float)k * unit), timer).xyz * 4.0f - 1.0f;
        n[i][j][k] = dot(gradient, pf - (float3)((float)i, (float)j, (float)k));
      }
    }
  }
  const float3 f = (float3)(fade(pf.x), fade(pf.y), fade(pf.z));
  float nz[2];
  for (int k = 0; k < 2; ++k) {
    const float y0 = mix(n[0][0][k], n[1][0][k], f.x);
    const float y1 = mix(n[0][1][k], n[1][1][k], f.x);
    nz[k] = mix(y0, y1, f.y);
  }
  return mix(nz[0], nz[1], f.z);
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
  const float c = cos(angle), s = sin(angle);
  const float x = (2.0f * tc.x - 1.0f) * a * c - (2.0f * tc.y - 1.0f) * s;
  const float y = (2.0f * tc.y - 1.0f) * c + (2.0f * tc.x - 1.0f) * a * s;
  return (float2)(x / a * 0.5f + 0.5f, y * 0.5f + 0.5f);
}

#endif
#endif
