#ifndef LUMIDREX_GPU_KERNELS_EDGES_KERNELS_H
#define LUMIDREX_GPU_KERNELS_EDGES_KERNELS_H
// Luma gradients of a 3x3 neighbourhood: red horizontal, green vertical, blue corners, alpha the product.
#include "resample.h"
#ifdef __OPENCL_VERSION__

QVRT_FUNC float edge_luma(__read_only image2d_t source, float2 position) {
  return lum(read_image(source, position).xyz);
}

__kernel void kernel_derivative_edges(__read_only image2d_t source, __write_only image2d_t destination, float radius,
                                      float edgeStrength) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float2 c = get_texel_coords(t);
  const float dx = radius / (float)get_image_width(source), dy = radius / (float)get_image_height(source);

  const float tl = edge_luma(source, c + (float2)(-dx, -dy));
  const float tc = edge_luma(source, c + (float2)(0.0f, -dy));
  const float tr = edge_luma(source, c + (float2)(dx, -dy));
  const float ml = edge_luma(source, c + (float2)(-dx, 0.0f));
  const float mr = edge_luma(source, c + (float2)(dx, 0.0f));
  const float bl = edge_luma(source, c + (float2)(-dx, dy));
  const float bc = edge_luma(source, c + (float2)(0.0f, dy));
  const float br = edge_luma(source, c + (float2)(dx, dy));

  const float l = lum(sampled_color(source, t.size, t.gid).xyz);
  const float mask = clamp(exp(1.0f - l * l), 0.0f, 1.0f);
  const float vd = bl + bc + br - tl - tc - tr;
  const float hd = mr + tr + br - ml - tl - bl;

  const float x = hd * hd * edgeStrength * mask;
  const float y = vd * vd * edgeStrength * mask;
  float z = x * y;
  const float o = x * y;
  if (z > 0.02f) z = 1.0f;
  write_image(destination, clamp(3.0f * clamp((float4)(x, y, z, o), 0.0f, 1.0f), 0.0f, 1.0f), t.gid);
}

#endif
#endif
