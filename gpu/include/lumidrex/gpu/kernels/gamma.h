#ifndef LUMIDREX_GPU_KERNELS_GAMMA_H
#define LUMIDREX_GPU_KERNELS_GAMMA_H
// Per-channel power curve with a linear toe. Forward: linear side to gamma side.

#ifdef __OPENCL_VERSION__

#include "lumidrex/core/kernels/types.h"

// Below the break the curve is linear; a value equal to the break takes the power branch.
static inline float gamma_forward_channel(float x, QVRT_GammaParameters p) {
  if (x < p.lin_side_break) return x * p.lin_side_coeff;
  return p.lin_side_slope * pow(x, p.base) - p.lin_side_offset;
}

static inline float gamma_inverse_channel(float x, QVRT_GammaParameters p) {
  if (x < p.gamma_side_break) return x / p.lin_side_coeff;
  return pow((x + p.lin_side_offset) / p.lin_side_slope, 1.0f / p.base);
}

#endif  // __OPENCL_VERSION__
#endif
