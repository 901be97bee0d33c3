// Reference launches of the film benchmarks: the frame copy unit F (kernel_copy_float4, shared
// with the GPU library's benchmarks), and a 3D table read at each pixel's colour from an image
// and from a buffer, to choose the tables' storage.
#include "bench_kernels.cl"
#include "shared/TableLookup.h"

__kernel void kernel_bench_table_image(__global const float4* source, __global float4* destination,
                                       __read_only image3d_t table, int width, int height) {
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= width || y >= height) return;
  const long i = (long)y * width + x;
  destination[i] = read_image(table, source[i].xyz);
}

__kernel void kernel_bench_table_buffer(__global const float4* source, __global float4* destination,
                                        __global const float4* table, int size, int width, int height) {
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= width || y >= height) return;
  const long i = (long)y * width + x;
  destination[i] = table_mirrored_trilinear(table, size, source[i].xyz);
}
