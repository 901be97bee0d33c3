#ifndef LUMIDREX_GPU_KERNELS_COMMON_H
#define LUMIDREX_GPU_KERNELS_COMMON_H
// Common definitions of every kernel: types, constants, math, casts, hashing, image access.
#include "opencl/opencl.h"
#include "constants.h"
#include "lumidrex/core/kernels/types.h"
#include "opencl/opencl_types.h"
#include "opencl/cmath.h"
#include "opencl/common.h"
#include "lanes.h"
#endif
