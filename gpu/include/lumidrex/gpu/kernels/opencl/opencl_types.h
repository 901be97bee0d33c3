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

// Three float3 rows. A float3 takes four floats on the device, so every view keeps that
// stride: row r, column c is entries[4 * r + c] and entries2[r][c]; the fourth lane of a
// row is padding.
typedef union {
  struct {
    float m11, m12, m13, m1_;
    float m21, m22, m23, m2_;
    float m31, m32, m33, m3_;
  };
  struct {
    float3 s0, s1, s2;
  };
  float3 v[3];
  float entries[12];
  float entries2[3][4];
} float3x3;

#endif
#endif
