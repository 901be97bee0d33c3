#ifndef LUMIDREX_GPU_KERNELS_LIB_H
#define LUMIDREX_GPU_KERNELS_LIB_H
// The kernel library: common definitions first, then one header per group of kernels.
#include "common.h"
#include "opencl/std_kernels.h"
#include "blend_kernels.h"
#include "resample_kernels.h"
#include "stream_kernels.h"
#include "transform_kernels.h"
#include "opencl/blur_kernels.h"
#include "unary_kernels.h"
#include "morph_kernels.h"
#include "channel_utils.h"
#include "edges_kernels.h"
#include "clut_kernels.h"
#include "rgba_stream_kernels.h"
#endif
