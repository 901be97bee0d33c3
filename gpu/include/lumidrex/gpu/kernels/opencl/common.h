#ifndef LUMIDREX_GPU_KERNELS_OPENCL_COMMON_H
#define LUMIDREX_GPU_KERNELS_OPENCL_COMMON_H
// Texel helpers, samplers and image access shared by every kernel.
#include "type_cast.h"
#include "hash_utils.h"
#ifdef __OPENCL_VERSION__

__constant sampler_t nearest_sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;
__constant sampler_t linear_normalized_sampler =
    CLK_NORMALIZED_COORDS_TRUE | CLK_ADDRESS_MIRRORED_REPEAT | CLK_FILTER_LINEAR;

// True while the work item lies inside the image (grids are rounded up to whole groups).
QVRT_FUNC bool get_texel_boundary(Texel1d t) { return t.gid < t.size; }
QVRT_FUNC bool get_texel_boundary(Texel2d t) { return t.gid.x < t.size.x && t.gid.y < t.size.y; }
QVRT_FUNC bool get_texel_boundary(Texel3d t) {
  return t.gid.x < t.size.x && t.gid.y < t.size.y && t.gid.z < t.size.z;
}

// First and last pixel map to 0 and 1; an axis of one pixel maps to 0.
QVRT_FUNC float texel_axis_coord(int gid, int size) { return size > 1 ? (float)gid / (float)(size - 1) : 0.0f; }
QVRT_FUNC float get_texel_coords(Texel1d t) { return texel_axis_coord(t.gid, t.size); }
QVRT_FUNC float2 get_texel_coords(Texel2d t) {
  return (float2)(texel_axis_coord(t.gid.x, t.size.x), texel_axis_coord(t.gid.y, t.size.y));
}
QVRT_FUNC float3 get_texel_coords(Texel3d t) {
  return (float3)(texel_axis_coord(t.gid.x, t.size.x), texel_axis_coord(t.gid.y, t.size.y),
                  texel_axis_coord(t.gid.z, t.size.z));
}

QVRT_FUNC Texel2d make_texel2d(int2 gid, int2 size) {
  Texel2d t;
  t.gid = gid;
  t.size = size;
  return t;
}
QVRT_FUNC Texel2d texel_of(__write_only image2d_t destination) {
  return make_texel2d((int2)(get_global_id(0), get_global_id(1)),
                      (int2)(get_image_width(destination), get_image_height(destination)));
}
QVRT_FUNC Texel3d texel_of(__write_only image3d_t destination) {
  Texel3d t;
  t.gid = (int3)(get_global_id(0), get_global_id(1), get_global_id(2));
  t.size = (int3)(get_image_width(destination), get_image_height(destination), get_image_depth(destination));
  return t;
}
QVRT_FUNC Texel1d texel_of(__write_only image1d_t destination) {
  Texel1d t;
  t.gid = get_global_id(0);
  t.size = get_image_width(destination);
  return t;
}

QVRT_FUNC int2 image_size(__read_only image2d_t image) { return (int2)(get_image_width(image), get_image_height(image)); }

QVRT_FUNC float4 read_image(__read_only image2d_t image, int2 gid) { return read_imagef(image, nearest_sampler, gid); }
QVRT_FUNC float4 read_image(__read_only image2d_t image, float2 coords) {
  return read_imagef(image, linear_normalized_sampler, coords);
}
QVRT_FUNC float4 read_image(__read_only image1d_t image, int gid) { return read_imagef(image, nearest_sampler, gid); }
QVRT_FUNC float4 read_image(__read_only image1d_t image, float coord) {
  return read_imagef(image, linear_normalized_sampler, coord);
}
// Each of red, green and blue looked up at its own coordinate; alpha kept.
QVRT_FUNC float4 read_image(__read_only image1d_t image, float4 coords) {
  return (float4)(read_imagef(image, linear_normalized_sampler, coords.x).x,
                  read_imagef(image, linear_normalized_sampler, coords.y).y,
                  read_imagef(image, linear_normalized_sampler, coords.z).z, coords.w);
}
QVRT_FUNC float4 read_image(__read_only image3d_t image, int3 gid) {
  return read_imagef(image, nearest_sampler, (int4)(gid, 0));
}
QVRT_FUNC float4 read_image(__read_only image3d_t image, float3 coords) {
  return read_imagef(image, linear_normalized_sampler, (float4)(coords, 0.0f));
}

QVRT_FUNC void write_image(__write_only image2d_t image, float4 color, int2 gid) { write_imagef(image, gid, color); }
QVRT_FUNC void write_image(__write_only image1d_t image, float4 color, int gid) { write_imagef(image, gid, color); }
QVRT_FUNC void write_image(__write_only image3d_t image, float4 color, int3 gid) {
  write_imagef(image, (int4)(gid, 0), color);
}

// Float4 texels of a buffer, QVRT_TEXELS at a time as one float16: on a CPU device a work item
// runs its operations on vectors, so four pixels per item fill the wide ones.
#define QVRT_TEXELS 4
QVRT_FUNC float16 spread4(float4 w) { return (float16)(w, w, w, w); }
QVRT_FUNC float16 load_texels(__global const float4* p) { return (float16)(p[0], p[1], p[2], p[3]); }
QVRT_FUNC void texels_of(float16 v, float4* out) {
  out[0] = v.s0123;
  out[1] = v.s4567;
  out[2] = v.s89ab;
  out[3] = v.scdef;
}
QVRT_FUNC void store_texels(__global float4* p, float16 v) {
  p[0] = v.s0123;
  p[1] = v.s4567;
  p[2] = v.s89ab;
  p[3] = v.scdef;
}

// A value as a half-float texture would hold it (rounded to nearest even).
QVRT_FUNC float4 half_rounded(float4 v) {
  ushort4 bits;
  vstore_half4_rte(v, 0, (__private half*)&bits);
  return vload_half4(0, (__private const half*)&bits);
}
QVRT_FUNC float16 half_rounded(float16 v) {
  ushort16 bits;
  vstore_half16_rte(v, 0, (__private half*)&bits);
  return vload_half16(0, (__private const half*)&bits);
}

// The first n (1 to QVRT_TEXELS) texels from p on; the last one repeats beyond them.
QVRT_FUNC float16 load_texels_n(__global const float4* p, int n) {
  if (n >= QVRT_TEXELS) return load_texels(p);
  return (float16)(p[0], p[min(1, n - 1)], p[min(2, n - 1)], p[min(3, n - 1)]);
}
QVRT_FUNC void store_texels_n(__global float4* p, float16 v, int n) {
  if (n >= QVRT_TEXELS) {
    store_texels(p, v);
    return;
  }
  float4 t[QVRT_TEXELS];
  texels_of(v, t);
  for (int i = 0; i < n; ++i) p[i] = t[i];
}
QVRT_FUNC float16 texels16(const float4* t) { return (float16)(t[0], t[1], t[2], t[3]); }
// Each of four values spread over the lanes of its texel.
QVRT_FUNC float16 per_texel(float4 v) {
  return (float16)(v.s0, v.s0, v.s0, v.s0, v.s1, v.s1, v.s1, v.s1, v.s2, v.s2, v.s2, v.s2, v.s3, v.s3, v.s3, v.s3);
}

#endif
#endif
