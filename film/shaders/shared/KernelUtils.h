#ifndef LUMIDREX_SHADERS_SHARED_KERNEL_UTILS_H
#define LUMIDREX_SHADERS_SHARED_KERNEL_UTILS_H
// Device helpers of every film kernel: small matrix products, 3x3 colour neighbourhoods, the
// visible-frame mask rule and a luma that keeps greys exact.
#ifdef __OPENCL_VERSION__
#include "lumidrex/gpu/kernels/lanes.h"

// One row of a neighbourhood: three samples and their red channels.
typedef struct {
  float3 left, center, right;
  float leftIntensity, centerIntensity, rightIntensity;
} QVRT_LineColors;

typedef struct {
  QVRT_LineColors top, mid, bottom;
} QVRT_Kernel3x3Colors;

// m is the row-major 2x2 matrix (m.x, m.y; m.z, m.w).
QVRT_FUNC float2 mat2x2_mul_vec2(float4 m, float2 v) { return (float2)(m.x * v.x + m.y * v.y, m.z * v.x + m.w * v.y); }

// Matrix times column vector, whichever comes first.
QVRT_FUNC float3 mat3x3_mul_vec3(float3x3 m, float3 v) { return matrix3x3_mul(m, v); }
QVRT_FUNC float3 mat3x3_mul_vec3(float3 v, float3x3 m) { return matrix3x3_mul(m, v); }
QVRT_FUNC Lanes3 mat3x3_mul_vec3(float3x3 m, Lanes3 v) { return color3(dot(v, m.v[0]), dot(v, m.v[1]), dot(v, m.v[2])); }

// Samples at coord + (-dx, y), coord + (0, y), coord + (dx, y) with dx = radius / width;
// coord is normalised, radius in pixels.
QVRT_FUNC QVRT_LineColors make_LineColors(__read_only image2d_t image, float2 coord, float y, float radius) {
  const float dx = radius / (float)get_image_width(image);
  QVRT_LineColors line;
  const float4 left = read_image(image, coord + (float2)(-dx, y));
  const float4 center = read_image(image, coord + (float2)(0.0f, y));
  const float4 right = read_image(image, coord + (float2)(dx, y));
  line.left = left.xyz;
  line.center = center.xyz;
  line.right = right.xyz;
  line.leftIntensity = left.x;
  line.centerIntensity = center.x;
  line.rightIntensity = right.x;
  return line;
}

// Rows at y offsets -dy, 0, +dy with dy = radius / height.
QVRT_FUNC QVRT_Kernel3x3Colors make_Kernel3x3Colors(__read_only image2d_t image, float2 coord, float radius) {
  const float dy = radius / (float)get_image_height(image);
  QVRT_Kernel3x3Colors k;
  k.top = make_LineColors(image, coord, -dy, radius);
  k.mid = make_LineColors(image, coord, 0.0f, radius);
  k.bottom = make_LineColors(image, coord, dy, radius);
  return k;
}

QVRT_FUNC float left_luma(QVRT_LineColors line) { return lum(line.left); }
QVRT_FUNC float center_luma(QVRT_LineColors line) { return lum(line.center); }
QVRT_FUNC float right_luma(QVRT_LineColors line) { return lum(line.right); }

// A mask of one pixel in width or in height means that no mask applies.
QVRT_FUNC bool has_overscan_mask(__read_only image2d_t mask) {
  return get_image_width(mask) > 1 && get_image_height(mask) > 1;
}

// The visible-frame weight of a pixel of a destination of `size`: the mask's colour by the
// sampled_color rule (0 outside the visible frame, 1 inside), or 1 without a mask.
QVRT_FUNC float4 overscan_mask_weight(__read_only image2d_t mask, int2 size, int2 gid) {
  return has_overscan_mask(mask) ? sampled_color(mask, size, gid) : (float4)(1.0f);
}

// Luma by weights that sum to 1, taken as green plus the red and blue differences from it:
// a grey gives itself exactly (a plain dot product of white can round to 0.99999994).
QVRT_FUNC float balanced_luma(float3 c, float3 weights) {
  return c.y + weights.x * (c.x - c.y) + weights.z * (c.z - c.y);
}

// The run of row y from x0 of an image read by the sampled_color rule for a frame of `size`;
// lanes past the row's end repeat its last pixel.
QVRT_FUNC Lanes4 sampled_run(__read_only image2d_t image, int2 size, int x0, int y) {
  float4 pixels[QVRT_LANES];
  const int2 image_size = (int2)(get_image_width(image), get_image_height(image));
  if (image_size.x == size.x && image_size.y == size.y) {
    // The pixels themselves, all inside the image.
    for (int i = 0; i < QVRT_LANES; ++i) pixels[i] = read_imagef(image, (int2)(min(x0 + i, size.x - 1), y));
  } else {
    for (int i = 0; i < QVRT_LANES; ++i) pixels[i] = sampled_color(image, size, (int2)(min(x0 + i, size.x - 1), y));
  }
  return pixels_to_lanes(pixels);
}

#endif
#endif
