// Test kernels over the device helpers of the film kernels: each writes, per pixel, what one
// helper makes of the source pixel (and of the parameters).
#include "lumidrex/gpu/kernels/lib.h"
#include "shared/KernelUtils.h"
#include "shared/ColorUtils.h"
#include "shared/GrainUtils.h"
#include "shared/OverscanParams.h"
#include "shared/PatchParams.h"

// which: 0 rgb -> XYZ, 1 XYZ -> Lab, 2 Lab -> XYZ, 3 XYZ -> rgb, 4 rgb -> Lab, 5 Lab -> rgb,
// 6 rgb -> Lab -> rgb. Alpha kept.
__kernel void kernel_test_color_utils(__read_only image2d_t source, __write_only image2d_t destination, int which) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = read_image(source, t.gid);
  float3 r = c.xyz;
  switch (which) {
    case 0: r = IMPrgb_2_XYZ(c.xyz); break;
    case 1: r = IMPXYZ_2_Lab(c.xyz); break;
    case 2: r = IMPLab_2_XYZ(c.xyz); break;
    case 3: r = IMPXYZ_2_rgb(c.xyz); break;
    case 4: r = IMPrgb2lab(c.xyz); break;
    case 5: r = IMPlab2rgb(c.xyz); break;
    default: r = IMPlab2rgb(IMPrgb2lab(c.xyz)); break;
  }
  write_image(destination, (float4)(r, c.w), t.gid);
}

// which: 0 (m2 x rgb.xy, 0, alpha), 1 (m3 x rgb, alpha), 2 the vector-first form of 1.
// m3 holds the rows in s0-s2, s4-s6 and s8-sa.
__kernel void kernel_test_matrices(__read_only image2d_t source, __write_only image2d_t destination, float4 m2,
                                   float16 m3, int which) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = read_image(source, t.gid);
  const float3x3 m = make_float3x3(m3.s012, m3.s456, m3.s89a);
  float3 r;
  if (which == 0) r = (float3)(mat2x2_mul_vec2(m2, c.xy), 0.0f);
  else if (which == 1) r = mat3x3_mul_vec3(m, c.xyz);
  else r = mat3x3_mul_vec3(c.xyz, m);
  write_image(destination, (float4)(r, c.w), t.gid);
}

// The 3x3 neighbourhood of the source at each destination pixel's normalised coordinate:
// which 0..8 the sample in row-major order (rgb, with its intensity as alpha), 9 the three
// lumas of the middle row.
__kernel void kernel_test_neighbourhood(__read_only image2d_t source, __write_only image2d_t destination, float radius,
                                        int which) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const QVRT_Kernel3x3Colors k = make_Kernel3x3Colors(source, get_texel_coords(t), radius);
  const QVRT_LineColors rows[3] = {k.top, k.mid, k.bottom};
  float4 r;
  if (which == 9) {
    r = (float4)(left_luma(k.mid), center_luma(k.mid), right_luma(k.mid), 0.0f);
  } else {
    const QVRT_LineColors row = rows[which / 3];
    const int column = which % 3;
    if (column == 0) r = (float4)(row.left, row.leftIntensity);
    else if (column == 1) r = (float4)(row.center, row.centerIntensity);
    else r = (float4)(row.right, row.rightIntensity);
  }
  write_image(destination, r, t.gid);
}

// The visible-frame weight at each pixel.
__kernel void kernel_test_mask_weight(__read_only image2d_t source, __write_only image2d_t destination,
                                      __read_only image2d_t overscan_mask) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  (void)source;
  write_image(destination, overscan_mask_weight(overscan_mask, t.size, t.gid), t.gid);
}

// Grain helpers of the source pixel c and p: 0 (blendOverlay(c.rgb, p.rgb), c.a);
// 1 (get_grain_opacity(c.x, c.y), get_split_opacity(c.x, c.y, c.z), get_split_compression(c.x,
// c.y, c.z), fade(c.w)); 2 rnm(c.xy, c.z); 3 (pnoise3D(c.xyz, p.x, p.y), 0, 0, 1);
// 4 grad4(c.x, c); 5 snoise(p.x, c); 6 (coord_rot(c.xy, c.z, p.x, p.y), 0, 0).
__kernel void kernel_test_grain_utils(__read_only image2d_t source, __write_only image2d_t destination, int which,
                                      float4 p) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = read_image(source, t.gid);
  float4 r;
  switch (which) {
    case 0: r = (float4)(blendOverlay(c.xyz, p.xyz), c.w); break;
    case 1:
      r = (float4)(get_grain_opacity(c.x, c.y), get_split_opacity(c.x, c.y, c.z), get_split_compression(c.x, c.y, c.z),
                   fade(c.w));
      break;
    case 2: r = rnm(c.xy, c.z); break;
    case 3: r = (float4)(pnoise3D(c.xyz, p.x, p.y), 0.0f, 0.0f, 1.0f); break;
    case 4: r = grad4(c.x, c); break;
    case 5: r = snoise(p.x, c); break;
    case 7: r = (float4)(grain_sin(c.x), grain_cos(c.x), 0.0f, 0.0f); break;
    case 8: {
      // The run forms against the single-value forms: each difference must be 0.
      const float8 x = (float8)(c.x), y = (float8)(c.y), z = (float8)(c.z), w = (float8)(c.w), time = (float8)(p.x);
      const float8 noise = noise_layer(noise_cell(x * 40.0f, y * 40.0f, time, p.y), noise_layer_z(2.0f, p.y), time, 0.0f);
      r = (float4)(snoise(p.x, c).x - snoise_x(p.x, x, y, z, w).s3, random(c) - random_lanes(x, y, z, w).s5,
                   pnoise3D((float3)(c.xy * 40.0f, 2.0f), p.x, p.y) - noise.s0, grain_cos(c.z * 90.0f) - grain_cos(z * 90.0f).s7);
      break;
    }
    default: r = (float4)(coord_rot(c.xy, c.z, p.x, p.y), 0.0f, 0.0f); break;
  }
  write_image(destination, r, t.gid);
}

// The record's size and every field as the device reads them, in declaration order.
__kernel void kernel_test_overscan_params(__global const overscan_params_t* params, __global float* out) {
  if (get_global_id(0) != 0) return;
  const gate_t g = params->gate;
  const perforation_t p = params->perforation;
  const float fields[18] = {(float)sizeof(overscan_params_t),
                            g.l_offset.x, g.l_offset.y, g.r_offset.x, g.r_offset.y,
                            g.t_offset.x, g.t_offset.y, g.b_offset.x, g.b_offset.y,
                            p.l_offset.x, p.l_offset.y, p.r_offset.x, p.r_offset.y,
                            p.left_opacity, p.right_opacity, p.exposure, p.pad, params->opacity};
  for (int i = 0; i < 18; ++i) out[i] = fields[i];
}

// The patch record's size and every field as the device reads them, in declaration order.
__kernel void kernel_test_patch_params(__global const patch_params_t* params, __global float* out) {
  if (get_global_id(0) != 0) return;
  const patch_params_t p = *params;
  const float head[7] = {(float)sizeof(patch_params_t), p.position.x, p.position.y, p.scale.x, p.scale.y,
                         p.viewport_scale, p.angle};
  for (int i = 0; i < 7; ++i) out[i] = head[i];
  for (int i = 0; i < 9; ++i) out[7 + i] = p.warp.m[i];
  const float tail[7] = {p.opacity, p.chromaticity, (float)p.flip_vertical, (float)p.flip_horizontal,
                         (float)p.inverse, (float)p.overlay, (float)p.mask_mode};
  for (int i = 0; i < 7; ++i) out[16 + i] = tail[i];
}
