#ifndef LUMIDREX_GPU_KERNELS_STREAM_KERNELS_H
#define LUMIDREX_GPU_KERNELS_STREAM_KERNELS_H
// Applies a stream colour space to a frame: transform function, then 3D table, mixed by impact.
#include "resample.h"
#include "stream_space.h"
#ifdef __OPENCL_VERSION__

#define QVRT_STREAM_TRANSFORM_ARGUMENTS                                                                   \
  __read_only image2d_t source, __write_only image2d_t destination, __read_only image3d_t lut,          \
      QVRT_GammaParameters gamma_params, QVRT_LogParameters log_params, float16 forward_matrix,           \
      float16 inverse_matrix, QVRT_TransformDirection direction, uint transform_lut_enabled,            \
      uint transform_function_enabled, float impact

// A forward table's inputs run from -0.01 to 1.009: that range rescaled to [0, 1].
#define QVRT_STREAM_TABLE_INPUT(T) \
  QVRT_FUNC T stream_table_input(T x) { return (x + 0.01f) / 1.019f; }
QVRT_STREAM_TABLE_INPUT(float4)
QVRT_STREAM_TABLE_INPUT(Lanes)
#undef QVRT_STREAM_TABLE_INPUT

// The colour whose table entry is read (when the table is on): the transform function, then for
// forward tables stream_table_input.
QVRT_FUNC float4 stream_transform_before_table(float4 color, QVRT_GammaParameters gamma_params,
                                               QVRT_LogParameters log_params, float16 forward_matrix,
                                               float16 inverse_matrix, QVRT_TransformDirection direction,
                                               uint transform_lut_enabled, uint transform_function_enabled) {
  if (transform_function_enabled != 0)
    color = transform_extended(color, gamma_params, log_params, forward_matrix, inverse_matrix, direction);
  if (transform_lut_enabled != 0 && direction == QVRT_Forward) color = stream_table_input(color);
  return color;
}
// The same for the red, green and blue of a run (lanes.h).
QVRT_FUNC Lanes3 stream_transform_before_table(Lanes3 color, QVRT_GammaParameters gamma_params,
                                               QVRT_LogParameters log_params, QVRT_TransformDirection direction,
                                               uint transform_lut_enabled, uint transform_function_enabled) {
  if (transform_function_enabled != 0)
    color = color3(transform_channel(color.x, gamma_params, log_params, direction),
                   transform_channel(color.y, gamma_params, log_params, direction),
                   transform_channel(color.z, gamma_params, log_params, direction));
  if (transform_lut_enabled != 0 && direction == QVRT_Forward)
    color = color3(stream_table_input(color.x), stream_table_input(color.y), stream_table_input(color.z));
  return color;
}

// Mixed with the clamped input by impact; the source's own alpha, unclamped.
#define QVRT_STREAM_AFTER_TABLE(V, C3, C4)                                                 \
  QVRT_FUNC C4 stream_transform_after_table(C4 in_color, C3 color, float impact) {        \
    return with_alpha(mix(clamp(rgb_of(in_color), 0.0f, 1.0f), color, impact), in_color.w); \
  }
QVRT_PIXEL_AND_LANES(QVRT_STREAM_AFTER_TABLE)
#undef QVRT_STREAM_AFTER_TABLE
QVRT_FUNC float4 stream_transform_after_table(float4 in_color, float4 color, float impact) {
  return stream_transform_after_table(in_color, color.xyz, impact);
}

#define QVRT_STREAM_BEFORE_TABLE(IN)                                                                        \
  stream_transform_before_table(IN, gamma_params, log_params, forward_matrix, inverse_matrix, direction, \
                                transform_lut_enabled, transform_function_enabled)

__kernel void kernel_stream_transform_ext(QVRT_STREAM_TRANSFORM_ARGUMENTS) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 in_color = sampled_color(source, t.size, t.gid);
  float4 color = QVRT_STREAM_BEFORE_TABLE(in_color);
  if (transform_lut_enabled != 0) color = read_image(lut, clamp(color.xyz, 0.0f, 1.0f));
  write_image(destination, stream_transform_after_table(in_color, color, impact), t.gid);
}

// Trilinear in a table of n^3 texels held in local memory (x fastest), as the normalised
// linear sampler filters the 3D image: texel i centred at (i + 0.5) / n, edges clamped.
QVRT_FUNC float4 table_trilinear(__local const float4* table, int n, float3 c) {
  const float3 u = c * (float)n - 0.5f;
  const float3 f = floor(u);
  const float3 t = u - f;
  const int3 i0 = clamp(convert_int3(f), (int3)(0), (int3)(n - 1));
  const int3 i1 = clamp(convert_int3(f) + 1, (int3)(0), (int3)(n - 1));
#define QVRT_T(X, Y, Z) table[((Z) * n + (Y)) * n + (X)]
  const float4 lower = mix(mix(QVRT_T(i0.x, i0.y, i0.z), QVRT_T(i1.x, i0.y, i0.z), t.x),
                           mix(QVRT_T(i0.x, i1.y, i0.z), QVRT_T(i1.x, i1.y, i0.z), t.x), t.y);
  const float4 upper = mix(mix(QVRT_T(i0.x, i0.y, i1.z), QVRT_T(i1.x, i0.y, i1.z), t.x),
                           mix(QVRT_T(i0.x, i1.y, i1.z), QVRT_T(i1.x, i1.y, i1.z), t.x), t.y);
#undef QVRT_T
  return mix(lower, upper, t.z);
}

// kernel_stream_transform_ext with the (cubic) table read once per work group into `table`
// and `run` pixels of a row per item: the table's texels are shared by many pixels.
__kernel void kernel_stream_transform_shared(QVRT_STREAM_TRANSFORM_ARGUMENTS, __local float4* table, int run) {
  const int n = get_image_width(lut);
  if (transform_lut_enabled != 0) {
    const int items = get_local_size(0) * get_local_size(1);
    for (int i = get_local_id(1) * get_local_size(0) + get_local_id(0); i < n * n * n; i += items)
      table[i] = read_image(lut, (int3)(i % n, i / n % n, i / (n * n)));
  }
  barrier(CLK_LOCAL_MEM_FENCE);
  const int2 size = (int2)(get_image_width(destination), get_image_height(destination));
  const int y = get_global_id(1), x0 = get_global_id(0) * run;
  if (y >= size.y) return;
  for (int x = x0; x < min(x0 + run, size.x); ++x) {
    const int2 gid = (int2)(x, y);
    const float4 in_color = sampled_color(source, size, gid);
    float4 color = QVRT_STREAM_BEFORE_TABLE(in_color);
    if (transform_lut_enabled != 0) color = table_trilinear(table, n, clamp(color.xyz, 0.0f, 1.0f));
    write_image(destination, stream_transform_after_table(in_color, color, impact), gid);
  }
}

#undef QVRT_STREAM_BEFORE_TABLE
#undef QVRT_STREAM_TRANSFORM_ARGUMENTS
#endif
#endif
