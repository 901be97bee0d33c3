/*
 * Resamples source and overlay to the destination size with the same filter, composites the
 * overlay by its own alpha, then passes both layers to blend with per-channel weights made from
 * the opacity and the optional mask.
 */
#ifndef LUMIDREX_GPU_KERNELS_BLEND_KERNELS_H
#define LUMIDREX_GPU_KERNELS_BLEND_KERNELS_H
// Lays an overlay over the source with a blend mode, an opacity and a mask.
#include "blend.h"
#include "resample.h"
#ifdef __OPENCL_VERSION__

QVRT_FUNC float4 interpolated_color(__read_only image2d_t image, int2 destination_size, int2 gid, int int_mode) {
  switch (int_mode) {
    case QVRT_Bicubic:
      return bicubic_sampled_color(image, destination_size, gid);
    case QVRT_Smooth_Bicubic:
      return smooth_bicubic_sampled_color(image, destination_size, gid);
    case QVRT_BoxAverage:
      return box_average_sampled_color(image, destination_size, gid);
    // Every other int_mode value lands here, so an unknown mode still yields a colour.
    default:
      return sampled_color(image, destination_size, gid);
  }
}

__kernel void kernel_blend(__read_only image2d_t source, __write_only image2d_t destination,
                           __read_only image2d_t overlay, uint has_mask, float opacity, int mode, int int_mode,
                           __read_only image2d_t mask) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 base = interpolated_color(source, t.size, t.gid, int_mode);
  float4 over = interpolated_color(overlay, t.size, t.gid, int_mode);
  // The mask is read bicubically whatever int_mode is.
  const float4 m = has_mask != 0 ? bicubic_sampled_color(mask, t.size, t.gid) * opacity : (float4)(opacity);
  // Overlay alpha 0 leaves base unchanged; at alpha 0.5, 0.8 over 0.2 becomes 0.5.
  over = mix(base, over, over.w);
  write_image(destination, blend(base, over, mode, m), t.gid);
}

#endif
#endif
