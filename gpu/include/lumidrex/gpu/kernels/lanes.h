#ifndef LUMIDREX_GPU_KERNELS_LANES_H
#define LUMIDREX_GPU_KERNELS_LANES_H
// Runs of pixels in vector lanes. A kernel whose work item takes QVRT_LANES pixels of a row
// holds each channel of the run in one Lanes vector (lane i is pixel i), so a CPU device runs
// each operation on the whole run at once instead of one pixel per work item.
//
// Colour functions are written once over (V, C3, C4) - a channel, an rgb colour and an rgba
// colour - with channel access (.x to .w), color3 and color4, and the overloads below, and
// instantiated by QVRT_PIXEL_AND_LANES for one pixel (float, float3, float4) and for a run
// (Lanes, Lanes3, Lanes4). A curve of one channel is written over T and instantiated for float3
// and Lanes, so that the pixel form stays one vector call.

// Pixels of a run (Lanes is float16); the host sizes such launches by it.
#define QVRT_LANES 16

#ifdef __OPENCL_VERSION__
#include "opencl/opencl.h"
#include "constants.h"

// Sums and products keep the order they are written in. The program is built with
// -cl-unsafe-math-optimizations, which lets the compiler reorder them differently in scalar and
// in vector code: a pixel and a run would then round apart, and the colour blends' clipping,
// which divides by a difference of lumas that can vanish, turns such last-bit differences into
// visible ones. Compilers other than clang ignore the pragma.
#pragma clang fp reassociate(off)

typedef float16 Lanes;
typedef struct {
  Lanes x, y, z;
} Lanes3;
typedef struct {
  Lanes x, y, z, w;
} Lanes4;

// M(V, C3, C4) for a pixel and for a run.
#define QVRT_PIXEL_AND_LANES(M) M(float, float3, float4) M(Lanes, Lanes3, Lanes4)

QVRT_FUNC float3 color3(float x, float y, float z) { return (float3)(x, y, z); }
QVRT_FUNC Lanes3 color3(Lanes x, Lanes y, Lanes z) {
  const Lanes3 c = {x, y, z};
  return c;
}
QVRT_FUNC float4 color4(float x, float y, float z, float w) { return (float4)(x, y, z, w); }
QVRT_FUNC Lanes4 color4(Lanes x, Lanes y, Lanes z, Lanes w) {
  const Lanes4 c = {x, y, z, w};
  return c;
}
QVRT_FUNC float3 rgb_of(float4 c) { return c.xyz; }
QVRT_FUNC Lanes3 rgb_of(Lanes4 c) { return color3(c.x, c.y, c.z); }
QVRT_FUNC float4 with_alpha(float3 c, float w) { return (float4)(c, w); }
QVRT_FUNC Lanes4 with_alpha(Lanes3 c, Lanes w) { return color4(c.x, c.y, c.z, w); }

// exp and exp2 as the vector built-ins round them. The device's scalar forms may differ from its
// vector forms in the last bit; a pixel and a run compute alike through these.
QVRT_FUNC float lane_exp(float x) { return exp((float4)(x)).x; }
QVRT_FUNC float lane_exp2(float x) { return exp2((float4)(x)).x; }
QVRT_FUNC float3 lane_exp(float3 x) { return exp(x); }
QVRT_FUNC Lanes lane_exp(Lanes x) { return exp(x); }
QVRT_FUNC Lanes lane_exp2(Lanes x) { return exp2(x); }

// b where m is set, else a, channel by channel; m as a comparison of channels gives it.
QVRT_FUNC float3 select_color(float3 a, float3 b, int m) { return m ? b : a; }
QVRT_FUNC Lanes3 select_color(Lanes3 a, Lanes3 b, int16 m) {
  return color3(select(a.x, b.x, m), select(a.y, b.y, m), select(a.z, b.z, m));
}

// The vector built-ins on whole colours of a run. dot rounds as the built-in does for a pixel
// (each product rounded, then summed in order), so both forms agree to the bit where the
// colour blends divide by a difference of lumas.
QVRT_FUNC Lanes dot(Lanes3 c, float3 k) {
#pragma OPENCL FP_CONTRACT OFF
  return c.x * k.x + c.y * k.y + c.z * k.z;
}
QVRT_FUNC Lanes3 mix(Lanes3 a, Lanes3 b, Lanes t) { return color3(mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.z, b.z, t)); }
QVRT_FUNC Lanes3 mix(Lanes3 a, Lanes3 b, float t) { return mix(a, b, (Lanes)(t)); }
QVRT_FUNC Lanes3 mix(Lanes3 a, Lanes3 b, Lanes3 t) {
  return color3(mix(a.x, b.x, t.x), mix(a.y, b.y, t.y), mix(a.z, b.z, t.z));
}
QVRT_FUNC Lanes4 mix(Lanes4 a, Lanes4 b, Lanes t) {
  return color4(mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.z, b.z, t), mix(a.w, b.w, t));
}
QVRT_FUNC Lanes4 mix(Lanes4 a, Lanes4 b, float t) { return mix(a, b, (Lanes)(t)); }
QVRT_FUNC Lanes3 clamp(Lanes3 c, float lo, float hi) {
  return color3(clamp(c.x, lo, hi), clamp(c.y, lo, hi), clamp(c.z, lo, hi));
}
QVRT_FUNC Lanes4 clamp(Lanes4 c, float lo, float hi) {
  return color4(clamp(c.x, lo, hi), clamp(c.y, lo, hi), clamp(c.z, lo, hi), clamp(c.w, lo, hi));
}
QVRT_FUNC Lanes4 fmin(Lanes4 a, Lanes4 b) { return color4(fmin(a.x, b.x), fmin(a.y, b.y), fmin(a.z, b.z), fmin(a.w, b.w)); }
QVRT_FUNC Lanes4 fmax(Lanes4 a, Lanes4 b) { return color4(fmax(a.x, b.x), fmax(a.y, b.y), fmax(a.z, b.z), fmax(a.w, b.w)); }
QVRT_FUNC Lanes lum(Lanes3 c) { return dot(c, kIMP_Y_YCbCr_factor); }

// Arithmetic on whole colours, for both forms: a + b, a - b, a * s, a + s.
QVRT_FUNC float3 add(float3 a, float3 b) { return a + b; }
QVRT_FUNC Lanes3 add(Lanes3 a, Lanes3 b) { return color3(a.x + b.x, a.y + b.y, a.z + b.z); }
QVRT_FUNC float3 sub(float3 a, float3 b) { return a - b; }
QVRT_FUNC Lanes3 sub(Lanes3 a, Lanes3 b) { return color3(a.x - b.x, a.y - b.y, a.z - b.z); }
QVRT_FUNC float3 scale(float3 a, float s) { return a * s; }
QVRT_FUNC Lanes3 scale(Lanes3 a, Lanes s) { return color3(a.x * s, a.y * s, a.z * s); }
QVRT_FUNC Lanes3 scale(Lanes3 a, float s) { return scale(a, (Lanes)(s)); }
QVRT_FUNC float3 offset(float3 a, float s) { return a + s; }
QVRT_FUNC Lanes3 offset(Lanes3 a, Lanes s) { return color3(a.x + s, a.y + s, a.z + s); }
QVRT_FUNC Lanes3 offset(Lanes3 a, float s) { return offset(a, (Lanes)(s)); }

// The run from float4 pixels (lane i from p[i]) and back, by shuffles: a 16 x 4 transpose.
QVRT_FUNC Lanes4 pixels_to_lanes(const float4* p) {
  const float16 a = (float16)(p[0], p[1], p[2], p[3]), b = (float16)(p[4], p[5], p[6], p[7]);
  const float16 c = (float16)(p[8], p[9], p[10], p[11]), d = (float16)(p[12], p[13], p[14], p[15]);
  // Red and green, then blue and alpha, of eight pixels.
  const uint16 rg = (uint16)(0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9, 13, 17, 21, 25, 29);
  const uint16 ba = (uint16)(2, 6, 10, 14, 18, 22, 26, 30, 3, 7, 11, 15, 19, 23, 27, 31);
  const float16 rg0 = shuffle2(a, b, rg), ba0 = shuffle2(a, b, ba), rg1 = shuffle2(c, d, rg), ba1 = shuffle2(c, d, ba);
  const uint16 low = (uint16)(0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
  const uint16 high = low + 8u;
  return color4(shuffle2(rg0, rg1, low), shuffle2(rg0, rg1, high), shuffle2(ba0, ba1, low), shuffle2(ba0, ba1, high));
}
QVRT_FUNC void lanes_to_pixels(Lanes4 c, float4* out) {
  // Red with green and blue with alpha, pixel by pixel, then the two pairs of each pixel.
  const uint16 low = (uint16)(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  const uint16 high = low + 8u;
  const float16 rg0 = shuffle2(c.x, c.y, low), rg1 = shuffle2(c.x, c.y, high);
  const float16 ba0 = shuffle2(c.z, c.w, low), ba1 = shuffle2(c.z, c.w, high);
  const uint16 first = (uint16)(0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23);
  const uint16 second = first + 8u;
  const float16 p[4] = {shuffle2(rg0, ba0, first), shuffle2(rg0, ba0, second), shuffle2(rg1, ba1, first),
                        shuffle2(rg1, ba1, second)};
  for (int i = 0; i < 4; ++i) {
    out[4 * i] = p[i].s0123;
    out[4 * i + 1] = p[i].s4567;
    out[4 * i + 2] = p[i].s89ab;
    out[4 * i + 3] = p[i].scdef;
  }
}

#endif
#endif
