/*
 * Runs the scalar gamma functions over a pixel, one component at a time with one shared parameter
 * set, so no channel influences another. The overloads differ only in direction and in whether a
 * fourth component is converted.
 */
#ifndef LUMIDREX_GPU_KERNELS_STREAM_GAMMA_H
#define LUMIDREX_GPU_KERNELS_STREAM_GAMMA_H
// Gamma step of a stream colour space, channel by channel.

#ifdef __OPENCL_VERSION__

#include "gamma.h"

// The w component is curved like the others; a caller that must keep alpha passes a float3 or
// restores it afterwards.
static inline __attribute__((overloadable)) float4 apply_gamma_forward(float4 c, QVRT_GammaParameters p) {
  return (float4)(gamma_forward_channel(c.x, p), gamma_forward_channel(c.y, p), gamma_forward_channel(c.z, p),
                  gamma_forward_channel(c.w, p));
}

static inline __attribute__((overloadable)) float4 apply_gamma_inverse(float4 c, QVRT_GammaParameters p) {
  return (float4)(gamma_inverse_channel(c.x, p), gamma_inverse_channel(c.y, p), gamma_inverse_channel(c.z, p),
                  gamma_inverse_channel(c.w, p));
}

static inline __attribute__((overloadable)) float3 apply_gamma_forward(float3 c, QVRT_GammaParameters p) {
  return (float3)(gamma_forward_channel(c.x, p), gamma_forward_channel(c.y, p), gamma_forward_channel(c.z, p));
}

static inline __attribute__((overloadable)) float3 apply_gamma_inverse(float3 c, QVRT_GammaParameters p) {
  return (float3)(gamma_inverse_channel(c.x, p), gamma_inverse_channel(c.y, p), gamma_inverse_channel(c.z, p));
}

#endif  // __OPENCL_VERSION__
#endif
