#ifndef LUMIDREX_GPU_KERNELS_GAMMA_H
#define LUMIDREX_GPU_KERNELS_GAMMA_H
// Per-channel power curve with a linear toe. Forward: linear side to gamma side.

#ifdef __OPENCL_VERSION__

#include "lumidrex/core/kernels/types.h"
#include "lanes.h"

// Below the break the curve is linear; a value equal to the break takes the power branch. For one
// value and for a run (lanes.h).
#define QVRT_GAMMA_CHANNEL(T)                                                                  \
  QVRT_FUNC T gamma_forward_channel(T x, QVRT_GammaParameters p) {                             \
    return select(p.lin_side_slope * pow(x, (T)(p.base)) - p.lin_side_offset, x * p.lin_side_coeff, \
                  x < p.lin_side_break);                                                       \
  }                                                                                            \
  QVRT_FUNC T gamma_inverse_channel(T x, QVRT_GammaParameters p) {                             \
    return select(pow((x + p.lin_side_offset) / p.lin_side_slope, (T)(1.0f / p.base)), x / p.lin_side_coeff, \
                  x < p.gamma_side_break);                                                     \
  }
QVRT_GAMMA_CHANNEL(float)
QVRT_GAMMA_CHANNEL(Lanes)
#undef QVRT_GAMMA_CHANNEL

#endif  // __OPENCL_VERSION__
#endif
