#ifndef LUMIDREX_GPU_KERNELS_EDGES_KERNELS_H
#define LUMIDREX_GPU_KERNELS_EDGES_KERNELS_H
// Luma gradients of a 3x3 neighbourhood: red horizontal, green vertical, blue corners, alpha the product.
#include "resample.h"
#ifdef __OPENCL_VERSION__

QVRT_FUNC float edge_luma(__read_only image2d_t source, float2 position) {
  return lum(read_image(source, position).xyz);
}

// The edge map at a pixel from the lumas of its eight neighbours (top left, centre and right,
// middle left and right, bottom left, centre and right) and l, its own.
#define QVRT_DERIVATIVE_EDGES_AT(TL, TC, TR, ML, MR, BL, BC, BR, l)                          \
  const float tl = TL, tc = TC, tr = TR, ml = ML, mr = MR, bl = BL, bc = BC, br = BR;     \
  const float mask = clamp(exp(1.0f - l * l), 0.0f, 1.0f);                                 \
  const float vd = bl + bc + br - tl - tc - tr;                                            \
  const float hd = mr + tr + br - ml - tl - bl;                                            \
  const float x = hd * hd * edgeStrength * mask;                                           \
  const float y = vd * vd * edgeStrength * mask;                                           \
  float z = x * y;                                                                         \
  const float o = x * y;                                                                   \
  if (z > 0.02f) z = 1.0f;                                                                 \
  const float4 edges = clamp(3.0f * clamp((float4)(x, y, z, o), 0.0f, 1.0f), 0.0f, 1.0f);

__kernel void kernel_derivative_edges(__read_only image2d_t source, __write_only image2d_t destination, float radius,
                                      float edgeStrength) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float2 c = get_texel_coords(t);
  const float dx = radius / (float)get_image_width(source), dy = radius / (float)get_image_height(source);
  const float l = lum(sampled_color(source, t.size, t.gid).xyz);
#define QVRT_IMAGE_LUMA(ox, oy) edge_luma(source, c + (float2)(ox, oy))
  QVRT_DERIVATIVE_EDGES_AT(QVRT_IMAGE_LUMA(-dx, -dy), QVRT_IMAGE_LUMA(0.0f, -dy), QVRT_IMAGE_LUMA(dx, -dy),
                           QVRT_IMAGE_LUMA(-dx, 0.0f), QVRT_IMAGE_LUMA(dx, 0.0f), QVRT_IMAGE_LUMA(-dx, dy),
                           QVRT_IMAGE_LUMA(0.0f, dy), QVRT_IMAGE_LUMA(dx, dy), l)
#undef QVRT_IMAGE_LUMA
  write_image(destination, edges, t.gid);
}

// One axis of the linear, mirrored-repeat filter at normalised coordinate s over n texels: the
// lower texel, the upper one and the upper's weight.
typedef struct {
  int lower, upper;
  float weight;
} QVRT_LinearAxis;

QVRT_FUNC QVRT_LinearAxis mirrored_linear_axis(float s, int n) {
  const float m = s >= 0.0f && s <= 1.0f ? s : fabs(s - 2.0f * rint(0.5f * s));
  const float u = m * (float)n - 0.5f;
  const float f = floor(u);
  QVRT_LinearAxis a;
  a.lower = max((int)f, 0);
  a.upper = min((int)f + 1, n - 1);
  a.weight = u - f;
  return a;
}

// The filter over a buffer of floats of width w at the crossing of two axes.
QVRT_FUNC float luma_at(__global const float* luma, int w, QVRT_LinearAxis x, QVRT_LinearAxis y) {
  const long r0 = (long)y.lower * w, r1 = (long)y.upper * w;
  return (1.0f - x.weight) * (1.0f - y.weight) * luma[r0 + x.lower] + x.weight * (1.0f - y.weight) * luma[r0 + x.upper] +
         (1.0f - x.weight) * y.weight * luma[r1 + x.lower] + x.weight * y.weight * luma[r1 + x.upper];
}

// kernel_derivative_edges over the luma of a softened frame (a buffer of w x h floats) into a
// float4 buffer; the edge map rounded to half with `round` set (as a half-float work texture
// holds it). The luma of a filtered sample is the filtered luma.
__kernel void kernel_derivative_edges_luma(__global const float* luma, __global float4* destination, int w, int h,
                                           float radius, float edgeStrength, int round) {
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= w || gid.y >= h) return;
  const float2 c = get_texel_coords(make_texel2d(gid, (int2)(w, h)));
  const float dx = radius / (float)w, dy = radius / (float)h;
  const QVRT_LinearAxis left = mirrored_linear_axis(c.x - dx, w), centre = mirrored_linear_axis(c.x, w),
                        right = mirrored_linear_axis(c.x + dx, w);
  const QVRT_LinearAxis top = mirrored_linear_axis(c.y - dy, h), middle = mirrored_linear_axis(c.y, h),
                        bottom = mirrored_linear_axis(c.y + dy, h);
#define QVRT_LUMA(x, y) luma_at(luma, w, x, y)
  const float l = luma[(long)gid.y * w + gid.x];
  QVRT_DERIVATIVE_EDGES_AT(QVRT_LUMA(left, top), QVRT_LUMA(centre, top), QVRT_LUMA(right, top),
                           QVRT_LUMA(left, middle), QVRT_LUMA(right, middle), QVRT_LUMA(left, bottom),
                           QVRT_LUMA(centre, bottom), QVRT_LUMA(right, bottom), l)
#undef QVRT_LUMA
  destination[(long)gid.y * w + gid.x] = round != 0 ? half_rounded(edges) : edges;
}

#endif
#endif
