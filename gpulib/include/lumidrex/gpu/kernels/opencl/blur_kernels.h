#ifndef LUMIDREX_GPU_KERNELS_OPENCL_BLUR_KERNELS_H
#define LUMIDREX_GPU_KERNELS_OPENCL_BLUR_KERNELS_H
// One pass of the fast blur: every weight stands for a pair of bilinear reads, one on each side.
#include "../resample.h"
#ifdef __OPENCL_VERSION__

// A coordinate that leaves the image falls back to the centre's.
QVRT_FUNC float convolve2_axis(float p, float centre, float last) { return (p < 0.0f || p > last) ? centre : p; }

__kernel void kernel_convolve2_line(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                    __global const float* weights, __global const float* offsets, int samples,
                                    float2 direction) {
  const Texel2d t = texel_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const float2 centre = convert_float2(t.gid);
  const float2 last = convert_float2(t.size - (int2)(1));
  float4 result = (float4)(0.0f);
  for (int i = 0; i < samples; ++i) {
    const float2 d = direction * offsets[i];
    const float2 p0 = centre + d, p1 = centre - d;
    const float4 a = tex2D_bilinear(inTexture, convolve2_axis(p0.x, centre.x, last.x),
                                    convolve2_axis(p0.y, centre.y, last.y));
    const float4 b = tex2D_bilinear(inTexture, convolve2_axis(p1.x, centre.x, last.x),
                                    convolve2_axis(p1.y, centre.y, last.y));
    result += weights[i] * (a + b);
  }
  write_image(outTexture, result, t.gid);
}

#endif
#endif
