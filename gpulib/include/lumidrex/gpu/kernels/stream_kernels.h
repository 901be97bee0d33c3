#ifndef LUMIDREX_GPU_KERNELS_STREAM_KERNELS_H
#define LUMIDREX_GPU_KERNELS_STREAM_KERNELS_H
// Applies a stream colour space to a frame: transform function, then 3D table, mixed by impact.
#include "resample.h"
#include "stream_space.h"
#ifdef __OPENCL_VERSION__

__kernel void kernel_stream_transform_ext(__read_only image2d_t source, __write_only image2d_t destination,
                                          __read_only image3d_t lut, QVRT_GammaParameters gamma_params,
                                          QVRT_LogParameters log_params, float16 forward_matrix,
                                          float16 inverse_matrix, QVRT_TransformDirection direction,
                                          uint transform_lut_enabled, uint transform_function_enabled,
                                          float impact) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;

  const float4 in_color = sampled_color(source, t.size, t.gid);
  float4 color = in_color;

  if (transform_function_enabled != 0) {
    color = transform_extended(color, gamma_params, log_params, forward_matrix, inverse_matrix, direction);
  }

  if (transform_lut_enabled != 0) {
    // Forward tables take inputs from [-0.01, 1.009]: rescale that range to [0, 1].
    if (direction == QVRT_Forward) color = (color + 0.01f) / 1.019f;
    color = read_image(lut, clamp(color.xyz, 0.0f, 1.0f));
  }

  color = mix(clamp(in_color, 0.0f, 1.0f), color, impact);
  // The source's own alpha, unclamped.
  write_image(destination, (float4)(color.xyz, in_color.w), t.gid);
}

#endif
#endif
