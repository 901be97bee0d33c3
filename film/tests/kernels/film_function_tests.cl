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

// The per-pixel tools' colour functions on runs of pixels (the fused pass's form) against the
// same functions on each pixel alone. Each work item takes a run of QVRT_LANES pixels of a row;
// every pixel gets the largest difference of its channels between the two forms. which: 0 source
// boost, 1 white balance, 2 compression, 3 film profile, 4 and 5 normalise (both directions),
// 6 print, 7 colour head (colour mode, masked, toned), 8 saturation, 9 expand (luminosity),
// 10 output blend, 11 and 12 the stream transform's curves (forward and inverse), 13 to 22 the
// blend modes 0 to 9 (opacity 0.7, the overlay the source's channels rotated).
#include "opencl/LumidrexKernel.cl"

QVRT_FUNC float4 rotated(float4 c) { return c.yzxw; }
QVRT_FUNC Lanes4 rotated(Lanes4 c) { return color4(c.y, c.z, c.x, c.w); }

#define QVRT_TEST_RUN(V, C3, C4)                                                                        \
  QVRT_FUNC C4 test_run_step(C4 c, int which) {                                                         \
    QVRT_GammaParameters gamma = {1, 0.45f, 0.018f, 4.5f, 0.099f, 1.099f, 0.081f};                      \
    QVRT_LogParameters log = {1, 10.f, 0.247190f, 0.385537f, 5.555556f, 0.052272f, 0.010591f,          \
                              0.149658f, 5.367655f, 0.092809f, 3.32192809f};                            \
    switch (which) {                                                                                    \
      case 0: return source_boost_color(c, 0.3f, 0.4f, 0.1f, 0.6f, -0.3f, 1u);                          \
      case 1: return white_balance_color(c, 0.4f, -0.2f);                                               \
      case 2: return film_compression_color(c, 0.6f, 0.5f, 0.9f, 0.4f);                                 \
      case 3: return film_profile_color(c, rgb_of(rotated(c)), 0.8f, 1u, 0.6f, 1u);                     \
      case 4: return film_normalize_color(c, 1u);                                                       \
      case 5: return film_normalize_color(c, 0u);                                                       \
      case 6: return film_print_color(c, rotated(c), 0.7f);                                             \
      case 7: return color_head_color(c, 1u, rgb_of(rotated(c)), 0.2f, -0.1f, 0.1f, 1.0f, 0.8f, -0.2f,  \
                                      0.3f, 0.1f, 0.9f, QVRT_Color);                                    \
      case 8: return adjust_print_saturation(c, 0.9f, 0.8f);                                            \
      case 9: return film_expand_color(c, 0.1f, 0.9f, 0.7f, QVRT_Luminosity);                           \
      case 10: return output_blend_color(c, rotated(c), 0.6f);                                          \
      case 11:                                                                                          \
      case 12: {                                                                                        \
        const QVRT_TransformDirection d = which == 11 ? QVRT_Forward : QVRT_Inverse;                    \
        const C3 t = color3(transform_channel(c.x, gamma, log, d), transform_channel(c.y, gamma, log, d), \
                            transform_channel(c.z, gamma, log, d));                                     \
        return stream_transform_after_table(c, t, 0.8f);                                                \
      }                                                                                                 \
      default: return blend(c, rotated(c), which - 13, (V)(0.7f));                                      \
    }                                                                                                   \
  }
QVRT_PIXEL_AND_LANES(QVRT_TEST_RUN)
#undef QVRT_TEST_RUN

__kernel void kernel_test_runs_match_pixels(__read_only image2d_t source, __write_only image2d_t destination,
                                            int which) {
  const int2 size = (int2)(get_image_width(destination), get_image_height(destination));
  const int x0 = get_global_id(0) * QVRT_LANES, y = get_global_id(1);
  if (x0 >= size.x || y >= size.y) return;
  float4 pixels[QVRT_LANES], run[QVRT_LANES];
  for (int i = 0; i < QVRT_LANES; ++i) pixels[i] = read_image(source, (int2)(min(x0 + i, size.x - 1), y));
  lanes_to_pixels(test_run_step(pixels_to_lanes(pixels), which), run);
  for (int i = 0; i < QVRT_LANES && x0 + i < size.x; ++i) {
    const float4 a = run[i], b = test_run_step(pixels[i], which);
    // NaN on both sides agrees; on one side only it is an infinite difference.
    const float4 d =
        select(select(fabs(a - b), (float4)(0.0f), isnan(a) & isnan(b)), (float4)(INFINITY), isnan(a) ^ isnan(b));
    write_image(destination, (float4)(max_component(d)), (int2)(x0 + i, y));
  }
}
