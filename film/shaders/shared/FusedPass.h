#ifndef LUMIDREX_SHADERS_SHARED_FUSED_PASS_H
#define LUMIDREX_SHADERS_SHARED_FUSED_PASS_H
// One step of the fused per-pixel pass: which film kernel it stands for, that kernel's
// arguments, and the table it reads (a float4 buffer of size^3 texels, x fastest). Every field
// is 32 bits wide, so host and device agree byte for byte.

#include "lumidrex/core/kernels/types.h"
#include "lumidrex/gpu/kernels/lanes.h"

typedef enum {
  QVRT_FusedStreamTransform = 0,
  QVRT_FusedSourceBoost = 1,
  QVRT_FusedWhiteBalance = 2,
  QVRT_FusedFilmCompression = 3,
  QVRT_FusedCameraProfile = 4,
  QVRT_FusedFilmProfile = 5,
  QVRT_FusedFilmNormalize = 6,
  QVRT_FusedFilmPrint = 7,
  QVRT_FusedColorHead = 8,
  QVRT_FusedFilmSaturation = 9,
  QVRT_FusedFilmExpand = 10,
  QVRT_FusedOutputBlend = 11,
  QVRT_FusedCAReduction = 12
} QVRT_FusedOp;

// Tables a pass reads at most (one argument each).
#define QVRT_FUSED_TABLES 8

typedef struct {
  uint op;          // QVRT_FusedOp
  uint table;       // table argument, 0 to QVRT_FUSED_TABLES - 1
  uint table_size;  // points per axis; 0 without a table
  uint flags[4];    // the kernel's switches and modes, in its argument order
  float values[12];  // the kernel's float arguments, in its argument order
  QVRT_GammaParameters gamma;  // stream transforms
  QVRT_LogParameters log;
} QVRT_FusedStep;

#ifndef __OPENCL_VERSION__
static_assert(sizeof(QVRT_FusedStep) == 148, "a fused step crosses as 148 bytes");
#endif

#endif
