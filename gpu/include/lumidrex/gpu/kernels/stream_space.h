#ifndef LUMIDREX_GPU_KERNELS_STREAM_SPACE_H
#define LUMIDREX_GPU_KERNELS_STREAM_SPACE_H
// Device form of a stream colour space (240 bytes, packed) and its colour steps.
// The host builds the same bytes from StreamColorSpace.

#ifdef __OPENCL_VERSION__

#include "stream_gamma.h"
#include "stream_log.h"
#include "lumidrex/core/kernels/types.h"

// Packed: the two matrices sit at byte offsets 4 and 68 of the record.
typedef struct __attribute__((packed)) {
  uint is_identity;
  float16 cs_forward_matrix;  // column by column
  float16 cs_inverse_matrix;
  QVRT_StreamSpace_Params cs_params;
} QVRT_StreamSpace_TransformFunc;

typedef struct __attribute__((packed)) {
  uint is_identity;
  QVRT_LutParameters forward;
  QVRT_LutParameters inverse;
} QVRT_StreamSpace_TransformLut;

typedef struct __attribute__((packed)) {
  QVRT_StreamSpace_Type type;
  uint expandable;
  QVRT_StreamSpace_TransformFunc transform_func;
  QVRT_StreamSpace_TransformLut transform_lut;
} QVRT_StreamSpace;

static inline float16 stream_matrix_transform_identity(void) {
  return (float16)(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

static inline QVRT_StreamSpace_TransformFunc stream_space_transform_func_identity(void) {
  QVRT_StreamSpace_TransformFunc f;
  f.is_identity = 1;
  f.cs_forward_matrix = stream_matrix_transform_identity();
  f.cs_inverse_matrix = stream_matrix_transform_identity();
  const QVRT_GammaParameters no_gamma = {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const QVRT_LogParameters no_log = {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  f.cs_params.gamma = no_gamma;
  f.cs_params.log = no_log;
  return f;
}

static inline QVRT_StreamSpace_TransformLut stream_space_transform_lut_identity(void) {
  QVRT_StreamSpace_TransformLut l;
  const QVRT_LutParameters none = {0, 1, 4};
  l.is_identity = 1;
  l.forward = none;
  l.inverse = none;
  return l;
}

// Forward: log side -> linear side -> gamma side; inverse goes back the same way. One channel,
// of a pixel or of a run (lanes.h).
#define QVRT_TRANSFORM_CHANNEL(T)                                                                 \
  QVRT_FUNC T transform_channel(T x, QVRT_GammaParameters gamma_params, QVRT_LogParameters log_params, \
                                QVRT_TransformDirection direction) {                            \
    if (direction == QVRT_Forward) {                                                            \
      if (log_params.enabled) x = apply_log_forward_x(x, log_forward_m_params(log_params));     \
      if (gamma_params.enabled) x = gamma_forward_channel(x, gamma_params);                     \
    } else if (direction == QVRT_Inverse) {                                                     \
      if (gamma_params.enabled) x = gamma_inverse_channel(x, gamma_params);                     \
      if (log_params.enabled) x = apply_log_inverse_x(x, log_inverse_m_params(log_params));     \
    }                                                                                           \
    return x;                                                                                   \
  }
QVRT_TRANSFORM_CHANNEL(float)
QVRT_TRANSFORM_CHANNEL(Lanes)
#undef QVRT_TRANSFORM_CHANNEL

// Every channel, alpha too. The matrices are carried but take no part in the conversion.
static inline float4 transform_extended(float4 color, QVRT_GammaParameters gamma_params,
                                        QVRT_LogParameters log_params, float16 forward_matrix,
                                        float16 inverse_matrix, QVRT_TransformDirection direction) {
  (void)forward_matrix;
  (void)inverse_matrix;
  return (float4)(transform_channel(color.x, gamma_params, log_params, direction),
                  transform_channel(color.y, gamma_params, log_params, direction),
                  transform_channel(color.z, gamma_params, log_params, direction),
                  transform_channel(color.w, gamma_params, log_params, direction));
}

// The same steps with the record's own gamma and log; neither identity flag nor the tables are read.
static inline float4 transform(float4 color, QVRT_StreamSpace space, QVRT_TransformDirection direction) {
  return transform_extended(color, space.transform_func.cs_params.gamma, space.transform_func.cs_params.log,
                            space.transform_func.cs_forward_matrix, space.transform_func.cs_inverse_matrix,
                            direction);
}

#endif  // __OPENCL_VERSION__
#endif
