/*
 * Generates four resampling kernels from one macro; they differ only in the filter that reads the
 * source. Each work item maps its destination texel to a source position, filters there and writes
 * one pixel.
 */
#ifndef LUMIDREX_GPU_KERNELS_RESAMPLE_KERNELS_H
#define LUMIDREX_GPU_KERNELS_RESAMPLE_KERNELS_H
// Resampling kernels: every destination pixel runs its filter, equal sizes included.
#include "resample.h"
#ifdef __OPENCL_VERSION__

// Work items outside the destination return before any read or write. FILTER must accept the
// source image and an x and y position.
#define QVRT_RESAMPLE_KERNEL(NAME, FILTER)                                                    \
  __kernel void NAME(__read_only image2d_t source, __write_only image2d_t destination) {      \
    const Texel2d t = texel_of(destination);                                                  \
    if (!get_texel_boundary(t)) return;                                                       \
    const float2 p = source_position(image_size(source), t.size, t.gid);                     \
    write_image(destination, FILTER(source, p.x, p.y), t.gid);                               \
  }

QVRT_RESAMPLE_KERNEL(kernel_bilinear, tex2D_bilinear)
QVRT_RESAMPLE_KERNEL(kernel_bicubic, tex2D_bicubic)
QVRT_RESAMPLE_KERNEL(kernel_smooth_bicubic, tex2D_smooth_bicubic)
QVRT_RESAMPLE_KERNEL(kernel_box_average, tex2D_box_average)

#undef QVRT_RESAMPLE_KERNEL

#endif
#endif
