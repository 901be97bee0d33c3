/*
 * Fills a destination image by working backwards: each work item takes its own destination pixel,
 * computes which source pixel belongs there, and writes once. Items beyond the destination return
 * early. Only the pass kernel rescales; the others copy single texels.
 */
#ifndef LUMIDREX_GPU_KERNELS_OPENCL_STD_KERNELS_H
#define LUMIDREX_GPU_KERNELS_OPENCL_STD_KERNELS_H
// Pass, crop, flip and quarter-turn kernels.
#include "../resample.h"
#ifdef __OPENCL_VERSION__

__kernel void kernel_lumidrex_pass(__read_only image2d_t source, __write_only image2d_t destination) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  write_image(destination, sampled_color(source, t.size, t.gid), t.gid);
}

__kernel void kernel_crop(__read_only image2d_t source, __write_only image2d_t destination, int origin_left,
                          int origin_top) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  // The nearest sampler clamps to the edge, so a crop reaching past the source repeats its border
  // pixels.
  write_image(destination, read_image(source, t.gid + (int2)(origin_left, origin_top)), t.gid);
}

__kernel void kernel_flip(__read_only image2d_t source, __write_only image2d_t destination, uint horizon,
                          uint vertical) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  // With width 4, x 0 reads 3 and x 3 reads 0.
  const int x = horizon != 0 ? t.size.x - 1 - t.gid.x : t.gid.x;
  const int y = vertical != 0 ? t.size.y - 1 - t.gid.y : t.gid.y;
  write_image(destination, read_image(source, (int2)(x, y)), t.gid);
}

// up 1: a quarter turn counter-clockwise, 2: clockwise, else a copy.
__kernel void kernel_rotate90(__read_only image2d_t source, __write_only image2d_t destination, int up) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  int2 from = t.gid;
  // For a 4x2 source and 2x4 destination, pixel (0,0) reads (3,0) here and (0,1) in the clockwise
  // case.
  if (up == 1) from = (int2)(t.size.y - 1 - t.gid.y, t.gid.x);
  else if (up == 2) from = (int2)(t.gid.y, t.size.x - 1 - t.gid.x);
  write_image(destination, read_image(source, from), t.gid);
}

#endif
#endif
