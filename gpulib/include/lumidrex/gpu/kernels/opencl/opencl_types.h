/*
 * Records shared by kernels: a texel's position kept beside its image's extent in one to three
 * dimensions, a plain size, and a matrix with several views of its storage.
 */
#ifndef LUMIDREX_GPU_KERNELS_OPENCL_TYPES_H
#define LUMIDREX_GPU_KERNELS_OPENCL_TYPES_H
// Device records: texels, sizes and the 3x3 matrix.
#ifdef __OPENCL_VERSION__

typedef struct {
  int gid;
  int size;
} Texel1d;

typedef struct {
  int2 gid;
  int2 size;
} Texel2d;

typedef struct {
  int3 gid;
  int3 size;
} Texel3d;

typedef struct {
  int width;
  int height;
  int depth;
} Size;

// The scalar views overlay the same nine floats row by row: m23, entries[5] and entries2[1][2] are
// one value.
typedef union {
  struct {
    float m11, m12, m13;
    float m21, m22, m23;
    float m31, m32, m33;
  };
  struct {
    float3 s0, s1, s2;
  };
  float3 v[3];
  float entries[9];
  float entries2[3][3];
} float3x3;

#endif
#endif
