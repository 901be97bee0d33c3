// Reference launches of the film benchmarks: the frame copy unit F (kernel_copy_float4, shared
// with the GPU library's benchmarks), and a 3D table read at each pixel's colour from an image
// and from a buffer, to choose the tables' storage; the film grain's noise alone.
#include "bench_kernels.cl"
#include "lumidrex/gpu/kernels/lib.h"
#include "shared/KernelUtils.h"
#include "shared/GrainUtils.h"
#include "shared/FilmGrain.h"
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

// The film grain's noise alone: film_grain_run over every texel of a canvas (runs of eight), at
// a fixed luma, no frame read and one float written per run: the floor of any grain pass.
__kernel void kernel_bench_grain_noise(__global float* sums, int canvas_width, int canvas_height, float cluster_size,
                                       float scale, float color, float rotation, float timer) {
  const int run = get_global_id(0), y = get_global_id(1);
  const int runs = (canvas_width + GRAIN_RUN - 1) / GRAIN_RUN;
  if (run >= runs || y >= canvas_height) return;
  const ColorRun grain = film_grain_run(grain_run_x(run * GRAIN_RUN), (float)y, (int2)(canvas_width, canvas_height),
                                        (float8)(0.5f), 1u, cluster_size, scale, 1u, color, rotation, timer);
  const float8 s = grain.r + grain.g + grain.b;
  sums[(long)y * runs + run] = s.s0 + s.s1 + s.s2 + s.s3 + s.s4 + s.s5 + s.s6 + s.s7;
}
