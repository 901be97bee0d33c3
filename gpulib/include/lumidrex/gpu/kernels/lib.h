#ifndef LUMIDREX_GPU_KERNELS_LIB_H
#define LUMIDREX_GPU_KERNELS_LIB_H
// The kernel library. Until the common headers land: the pass kernel on a minimal sampler.
#include "types.h"
#ifdef __OPENCL_VERSION__

__constant sampler_t nearest_sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

static inline float4 tex2D_bilinear(__read_only image2d_t source, float x, float y) {
  x -= 0.1f;
  y -= 0.1f;
  const float u = floor(x), v = floor(y);
  const float px = x - u, py = y - v;
  const int2 p = (int2)((int)u, (int)v);
  const float4 a = read_imagef(source, nearest_sampler, p);
  const float4 b = read_imagef(source, nearest_sampler, p + (int2)(1, 0));
  const float4 c = read_imagef(source, nearest_sampler, p + (int2)(0, 1));
  const float4 d = read_imagef(source, nearest_sampler, p + (int2)(1, 1));
  return mix(mix(a, b, px), mix(c, d, px), py);
}

__kernel void kernel_lumidrex_pass(__read_only image2d_t source, __write_only image2d_t destination) {
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  const int2 size = (int2)(get_image_width(destination), get_image_height(destination));
  if (gid.x >= size.x || gid.y >= size.y) return;
  const int2 source_size = (int2)(get_image_width(source), get_image_height(source));
  float4 color;
  if (source_size.x == size.x && source_size.y == size.y) {
    color = read_imagef(source, nearest_sampler, gid);
  } else {
    const float2 coords = convert_float2(gid) / convert_float2(max(size - 1, (int2)(1, 1)));
    const float2 at = coords * convert_float2(source_size - 1);
    color = tex2D_bilinear(source, at.x, at.y);
  }
  write_imagef(destination, gid, color);
}

#endif
#endif
