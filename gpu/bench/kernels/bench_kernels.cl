// Reference launches of the benchmarks: the frame copy unit F and the texture access costs.
#include "lumidrex/gpu/kernels/common.h"

__kernel void kernel_copy_float4(__global const float4* source, __global float4* destination, int width,
                                 int height) {
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= width || y >= height) return;
  const long i = (long)y * width + x;
  destination[i] = source[i];
}

__kernel void kernel_image_to_float4(__read_only image2d_t source, __global float4* destination, int width,
                                     int height) {
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= width || y >= height) return;
  destination[(long)y * width + x] = read_image(source, (int2)(x, y));
}

__kernel void kernel_float4_to_image(__global const float4* source, __write_only image2d_t destination, int width,
                                     int height) {
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= width || y >= height) return;
  write_image(destination, source[(long)y * width + x], (int2)(x, y));
}

__kernel void kernel_image_to_float4_unsampled(__read_only image2d_t source, __global float4* destination,
                                               int width, int height) {
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= width || y >= height) return;
  destination[(long)y * width + x] = read_imagef(source, (int2)(x, y));
}
