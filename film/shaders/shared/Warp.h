#ifndef LUMIDREX_SHADERS_SHARED_WARP_H
#define LUMIDREX_SHADERS_SHARED_WARP_H
// The perspective warp: a 3x3 matrix M stored column by column (element r + 3c is M[r][c]),
// applied to normalised coordinates with y pointing up. kernel_warp and the damage patches use it.

typedef struct {
  float m[9];
} QVRT_WarpMatrix;

#ifdef __OPENCL_VERSION__

// M applied to (x, y, 1) of a point in the unit square with y up; the result is returned
// with y pointing down again, in the same normalised units.
QVRT_FUNC float2 warp_coords(QVRT_WarpMatrix w, float2 p) {
  const float d = w.m[2] * p.x + w.m[5] * p.y + w.m[8];
  const float u = (w.m[0] * p.x + w.m[3] * p.y + w.m[6]) / d;
  const float v = 1.0f - (w.m[1] * p.x + w.m[4] * p.y + w.m[7]) / d;
  return (float2)(u, v);
}

#else
static_assert(sizeof(QVRT_WarpMatrix) == 36, "the warp matrix crosses as nine floats");
#endif

#endif
