#ifndef LUMIDREX_GPU_KERNELS_LIB_H
#define LUMIDREX_GPU_KERNELS_LIB_H
// The kernel library: common definitions first, then one header per group of kernels.
#include "common.h"
#include "opencl/std_kernels.h"
#include "resample_kernels.h"
#include "clut_kernels.h"
#endif
