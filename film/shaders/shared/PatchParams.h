#ifndef LUMIDREX_SHADERS_SHARED_PATCH_PARAMS_H
#define LUMIDREX_SHADERS_SHARED_PATCH_PARAMS_H
// The record of one film-damage patch, filled by the host and read by the patch kernels:
// 88 bytes, little-endian, no padding. Pairs are float2 on the device and an 8-byte aligned
// pair of floats on the host, so both sides lay the record out alike.

#include "shared/Warp.h"

#ifdef __OPENCL_VERSION__
typedef float2 QVRT_PatchPair;
#else
#include <cstddef>
struct alignas(8) QVRT_PatchPair {
  float x;
  float y;
};
#endif

typedef struct {
  QVRT_PatchPair position;  // patch centre, 0..1 of the frame from the left and from the top
  QVRT_PatchPair scale;     // magnification of the patch image
  float viewport_scale;     // scales the box around the centre in which pixels test the patch
  float angle;              // radians
  QVRT_WarpMatrix warp;     // perspective matrix, column by column
  float opacity;
  float chromaticity;       // 0 keeps the patch colours, 1 attenuates red and green fully
  unsigned int flip_vertical;
  unsigned int flip_horizontal;
  unsigned int inverse;     // the patch darkens instead of lightening
  unsigned int overlay;     // alpha mix instead of adding; 0 from the host
  unsigned int mask_mode;   // 0; not read
} patch_params_t;

#ifndef __OPENCL_VERSION__
static_assert(sizeof(QVRT_PatchPair) == 8, "a pair crosses as two floats");
static_assert(sizeof(patch_params_t) == 88, "the patch record crosses as 88 bytes");
static_assert(offsetof(patch_params_t, scale) == 8, "scale at 8");
static_assert(offsetof(patch_params_t, viewport_scale) == 16, "viewport_scale at 16");
static_assert(offsetof(patch_params_t, angle) == 20, "angle at 20");
static_assert(offsetof(patch_params_t, warp) == 24, "warp at 24");
static_assert(offsetof(patch_params_t, opacity) == 60, "opacity at 60");
static_assert(offsetof(patch_params_t, chromaticity) == 64, "chromaticity at 64");
static_assert(offsetof(patch_params_t, flip_vertical) == 68, "flip_vertical at 68");
static_assert(offsetof(patch_params_t, flip_horizontal) == 72, "flip_horizontal at 72");
static_assert(offsetof(patch_params_t, inverse) == 76, "inverse at 76");
static_assert(offsetof(patch_params_t, overlay) == 80, "overlay at 80");
static_assert(offsetof(patch_params_t, mask_mode) == 84, "mask_mode at 84");
#endif

#endif
