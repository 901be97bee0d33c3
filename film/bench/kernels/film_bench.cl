// Reference launches of the film benchmarks: the frame copy unit F (kernel_copy_float4, shared
// with the GPU library's benchmarks), a 3D table read at each pixel's colour from an image, from
// a buffer, and from a buffer for runs of pixels as the fused pass reads it (float4 texels, or
// only their red, green and blue), to choose the tables' storage; the film grain's noise alone.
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

// Runs of QVRT_LANES pixels of a row (the fused pass's reads and writes of a run).
#define QVRT_BENCH_RUN(READ)                                                                   \
  const int x0 = get_global_id(0) * QVRT_LANES, y = get_global_id(1);                         \
  if (x0 >= width || y >= height) return;                                                     \
  __global const float4* in = source + (long)y * width;                                       \
  __global float4* out = destination + (long)y * width;                                       \
  float4 p[QVRT_LANES];                                                                       \
  for (int i = 0; i < QVRT_LANES; ++i) p[i] = in[min(x0 + i, width - 1)];                     \
  const Lanes4 t = READ;                                                                      \
  lanes_to_pixels(t, p);                                                                      \
  for (int i = 0; i < QVRT_LANES && x0 + i < width; ++i) out[x0 + i] = p[i];

__kernel void kernel_bench_table_runs(__global const float4* source, __global float4* destination,
                                      __global const float4* table, int size, int width, int height) {
  QVRT_BENCH_RUN(table_mirrored_trilinear(table, size, rgb_of(pixels_to_lanes(p))))
}

// The cell of table_cell from texels of three floats (12 bytes); alpha 1.
float4 bench_rgb_cell(__global const float* t, int z0y0, int z0y1, int z1y0, int z1y1, int x0, int x1, float3 a) {
#define QVRT_RGB(i) ((float3)(t[3 * (i)], t[3 * (i) + 1], t[3 * (i) + 2]))
  const float3 lower = mix(mix(QVRT_RGB(z0y0 + x0), QVRT_RGB(z0y0 + x1), a.x),
                           mix(QVRT_RGB(z0y1 + x0), QVRT_RGB(z0y1 + x1), a.x), a.y);
  const float3 upper = mix(mix(QVRT_RGB(z1y0 + x0), QVRT_RGB(z1y0 + x1), a.x),
                           mix(QVRT_RGB(z1y1 + x0), QVRT_RGB(z1y1 + x1), a.x), a.y);
#undef QVRT_RGB
  return (float4)(mix(lower, upper, a.z), 1.0f);
}

Lanes4 bench_rgb_runs(__global const float* table, int size, Lanes3 c) {
  int16 x0, x1, y0, y1, z0, z1;
  const float16 ax = table_axis(c.x, size, &x0, &x1), ay = table_axis(c.y, size, &y0, &y1),
                az = table_axis(c.z, size, &z0, &z1);
  const int16 row0 = z0 * size * size + y0 * size, row1 = z0 * size * size + y1 * size;
  const int16 row2 = z1 * size * size + y0 * size, row3 = z1 * size * size + y1 * size;
  float4 texels[QVRT_LANES];
  for (int i = 0; i < QVRT_LANES; ++i)
    texels[i] = bench_rgb_cell(table, row0[i], row1[i], row2[i], row3[i], x0[i], x1[i], (float3)(ax[i], ay[i], az[i]));
  return pixels_to_lanes(texels);
}

__kernel void kernel_bench_table_runs_rgb(__global const float4* source, __global float4* destination,
                                          __global const float* table, int size, int width, int height) {
  QVRT_BENCH_RUN(bench_rgb_runs(table, size, rgb_of(pixels_to_lanes(p))))
}

#undef QVRT_BENCH_RUN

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
