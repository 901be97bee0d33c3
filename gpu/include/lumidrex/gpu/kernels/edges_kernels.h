#ifndef LUMIDREX_GPU_KERNELS_EDGES_KERNELS_H
#define LUMIDREX_GPU_KERNELS_EDGES_KERNELS_H
// Luma gradients of a 3x3 neighbourhood: red horizontal, green vertical, blue corners, alpha the product.
#include "resample.h"
#ifdef __OPENCL_VERSION__

QVRT_FUNC float edge_luma(__read_only image2d_t source, float2 position) {
  return lum(read_image(source, position).xyz);
}

// The edge map at a pixel (T float) or at four (T float4) from the lumas of the eight
// neighbours (top left, centre and right, middle left and right, bottom left, centre and right)
// and l, the own: its channels ex, ey, ez and ew.
#define QVRT_DERIVATIVE_EDGES_AT(T, TL, TC, TR, ML, MR, BL, BC, BR, l)                          \
  const T tl = TL, tc = TC, tr = TR, ml = ML, mr = MR, bl = BL, bc = BC, br = BR;              \
  const T mask = clamp(exp(1.0f - l * l), 0.0f, 1.0f);                                         \
  const T vd = bl + bc + br - tl - tc - tr;                                                    \
  const T hd = mr + tr + br - ml - tl - bl;                                                    \
  const T x = hd * hd * edgeStrength * mask;                                                   \
  const T y = vd * vd * edgeStrength * mask;                                                   \
  const T o = x * y;                                                                           \
  const T z = select(o, (T)(1.0f), o > 0.02f);                                                 \
  const T ex = clamp(3.0f * clamp(x, 0.0f, 1.0f), 0.0f, 1.0f);                                 \
  const T ey = clamp(3.0f * clamp(y, 0.0f, 1.0f), 0.0f, 1.0f);                                 \
  const T ez = clamp(3.0f * clamp(z, 0.0f, 1.0f), 0.0f, 1.0f);                                 \
  const T ew = clamp(3.0f * clamp(o, 0.0f, 1.0f), 0.0f, 1.0f);

__kernel void kernel_derivative_edges(__read_only image2d_t source, __write_only image2d_t destination, float radius,
                                      float edgeStrength) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float2 c = get_texel_coords(t);
  const float dx = radius / (float)get_image_width(source), dy = radius / (float)get_image_height(source);
  const float l = lum(sampled_color(source, t.size, t.gid).xyz);
#define QVRT_IMAGE_LUMA(ox, oy) edge_luma(source, c + (float2)(ox, oy))
  QVRT_DERIVATIVE_EDGES_AT(float, QVRT_IMAGE_LUMA(-dx, -dy), QVRT_IMAGE_LUMA(0.0f, -dy), QVRT_IMAGE_LUMA(dx, -dy),
                           QVRT_IMAGE_LUMA(-dx, 0.0f), QVRT_IMAGE_LUMA(dx, 0.0f), QVRT_IMAGE_LUMA(-dx, dy),
                           QVRT_IMAGE_LUMA(0.0f, dy), QVRT_IMAGE_LUMA(dx, dy), l)
#undef QVRT_IMAGE_LUMA
  write_image(destination, (float4)(ex, ey, ez, ew), t.gid);
}

// One axis of the linear, mirrored-repeat filter at normalised coordinates s (of four pixels)
// over n texels: the lower texels, the upper ones and the upper's weights.
typedef struct {
  int4 lower, upper;
  float4 weight;
} QVRT_LinearAxis4;

QVRT_FUNC QVRT_LinearAxis4 mirrored_linear_axis4(float4 s, int n) {
  const float4 m = select(fabs(s - 2.0f * rint(0.5f * s)), s, s >= 0.0f && s <= 1.0f);
  const float4 u = m * (float)n - 0.5f;
  const float4 f = floor(u);
  QVRT_LinearAxis4 a;
  a.lower = max(convert_int4(f), 0);
  a.upper = min(convert_int4(f) + 1, n - 1);
  a.weight = u - f;
  return a;
}

// The filter over a buffer of floats of width w at the crossings of four columns x with one row
// (lane 0 of y).
QVRT_FUNC float4 luma_at4(__global const float* luma, int w, QVRT_LinearAxis4 x, QVRT_LinearAxis4 y) {
  const long r0 = (long)y.lower.s0 * w, r1 = (long)y.upper.s0 * w;
  const float4 a = (float4)(luma[r0 + x.lower.s0], luma[r0 + x.lower.s1], luma[r0 + x.lower.s2], luma[r0 + x.lower.s3]);
  const float4 b = (float4)(luma[r0 + x.upper.s0], luma[r0 + x.upper.s1], luma[r0 + x.upper.s2], luma[r0 + x.upper.s3]);
  const float4 c = (float4)(luma[r1 + x.lower.s0], luma[r1 + x.lower.s1], luma[r1 + x.lower.s2], luma[r1 + x.lower.s3]);
  const float4 d = (float4)(luma[r1 + x.upper.s0], luma[r1 + x.upper.s1], luma[r1 + x.upper.s2], luma[r1 + x.upper.s3]);
  const float wy = y.weight.s0;
  return (1.0f - x.weight) * (1.0f - wy) * a + x.weight * (1.0f - wy) * b + (1.0f - x.weight) * wy * c +
         x.weight * wy * d;
}

// kernel_derivative_edges over the luma of a softened frame (a buffer of w x h floats) into a
// float4 buffer, four texels of a row per item; the edge map rounded to half with `round` set
// (as a half-float work texture holds it). The luma of a filtered sample is the filtered luma.
__kernel void kernel_derivative_edges_luma(__global const float* luma, __global float4* destination, int w, int h,
                                           float radius, float edgeStrength, int round) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, gy = get_global_id(1);
  if (x0 >= w || gy >= h) return;
  const int n = min(w - x0, QVRT_TEXELS);
  const int4 gx = min((int4)(x0) + (int4)(0, 1, 2, 3), w - 1);
  const float4 cx = w > 1 ? convert_float4(gx) / (float)(w - 1) : (float4)(0.0f);
  const float cy = texel_axis_coord(gy, h);
  const float dx = radius / (float)w, dy = radius / (float)h;
  const QVRT_LinearAxis4 left = mirrored_linear_axis4(cx - dx, w), centre = mirrored_linear_axis4(cx, w),
                         right = mirrored_linear_axis4(cx + dx, w);
  const QVRT_LinearAxis4 top = mirrored_linear_axis4((float4)(cy - dy), h),
                         middle = mirrored_linear_axis4((float4)(cy), h),
                         bottom = mirrored_linear_axis4((float4)(cy + dy), h);
  const long row = (long)gy * w;
  const float4 l = (float4)(luma[row + gx.s0], luma[row + gx.s1], luma[row + gx.s2], luma[row + gx.s3]);
#define QVRT_LUMA(x, y) luma_at4(luma, w, x, y)
  QVRT_DERIVATIVE_EDGES_AT(float4, QVRT_LUMA(left, top), QVRT_LUMA(centre, top), QVRT_LUMA(right, top),
                           QVRT_LUMA(left, middle), QVRT_LUMA(right, middle), QVRT_LUMA(left, bottom),
                           QVRT_LUMA(centre, bottom), QVRT_LUMA(right, bottom), l)
#undef QVRT_LUMA
  const float16 edges = (float16)(ex.s0, ey.s0, ez.s0, ew.s0, ex.s1, ey.s1, ez.s1, ew.s1, ex.s2, ey.s2, ez.s2, ew.s2,
                                  ex.s3, ey.s3, ez.s3, ew.s3);
  store_texels_n(destination + row + x0, round != 0 ? half_rounded(edges) : edges, n);
}

#endif
#endif
