#ifndef LUMIDREX_CORE_KERNELS_TYPES_H
#define LUMIDREX_CORE_KERNELS_TYPES_H
// Enumerations and parameter records shared by the host and the OpenCL program.
// Every field is 32 bits wide, so host and device agree byte for byte.

#ifndef __OPENCL_VERSION__
#include <sys/types.h>  // uint
#endif

typedef enum {
  QVRT_ADDRESS_CLAMP = 0,
  QVRT_ADDRESS_BORDER = 1,
  QVRT_ADDRESS_WRAP = 2
} QVRT_EdgeMode;

typedef enum {
  QVRT_Normal = 0,
  QVRT_Luminosity = 1,
  QVRT_Color = 2,
  QVRT_Mix = 3,
  QVRT_Overlay = 4,
  QVRT_Min = 5,
  QVRT_Max = 6,
  QVRT_Add = 7,
  QVRT_Subtract = 8
} QVRT_BlendingMode;

typedef enum {
  QVRT_Bilinear = 0,
  QVRT_Bicubic = 1,
  QVRT_Smooth_Bicubic = 2,
  QVRT_BoxAverage = 3
} QVRT_InterpolationMode;

typedef enum {
  QVRT_Forward = 0,
  QVRT_Inverse = 1,
  QVRT_None = 2
} QVRT_TransformDirection;

typedef enum {
  QVRT_log_linear = 0,
  QVRT_pow_linear = 1
} QVRT_TransformType;

typedef enum {
  QVRT_Pass = -1,
  QVRT_ColorSpace = 0,
  QVRT_Camera = 30
} QVRT_StreamSpace_Type;

// Power curve with a linear toe (28 bytes).
typedef struct {
  uint enabled;
  float base;
  float lin_side_break;
  float lin_side_coeff;
  float lin_side_offset;
  float lin_side_slope;
  float gamma_side_break;
} QVRT_GammaParameters;

// Logarithmic curve with a straight segment (44 bytes).
typedef struct {
  uint enabled;
  float base;
  float log_side_slope;
  float log_side_offset;
  float lin_side_slope;
  float lin_side_offset;
  float lin_side_break;
  float log_side_break;
  float linear_slope;
  float linear_offset;
  float log2_base;
} QVRT_LogParameters;

// A 3D table reference as the device sees it (12 bytes).
typedef struct {
  uint enabled;
  uint size;
  uint channels;
} QVRT_LutParameters;

typedef struct {
  QVRT_GammaParameters gamma;
  QVRT_LogParameters log;
} QVRT_StreamSpace_Params;

#ifndef __OPENCL_VERSION__
static_assert(sizeof(QVRT_GammaParameters) == 28, "gamma record crosses as 28 bytes");
static_assert(sizeof(QVRT_LogParameters) == 44, "log record crosses as 44 bytes");
static_assert(sizeof(QVRT_LutParameters) == 12, "table reference crosses as 12 bytes");
static_assert(sizeof(QVRT_StreamSpace_Type) == 4, "enumerations are 32-bit");
#endif

#endif
