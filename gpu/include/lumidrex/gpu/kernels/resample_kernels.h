/*
 * Each plain kernel maps the pixel it owns to a source position, runs one filter there and writes
 * the result, with a macro supplying everything but the filter. The tiled kernels give the same
 * filters' tiled forms a local copy of the source. They call load_tile before the bounds test, so
 * items past the image edge take part in that call as well and only then return without writing.
 */
#ifndef LUMIDREX_GPU_KERNELS_RESAMPLE_KERNELS_H
#define LUMIDREX_GPU_KERNELS_RESAMPLE_KERNELS_H
// Resampling kernels: every destination pixel runs its filter, equal sizes included.
#include "resample.h"
#ifdef __OPENCL_VERSION__

// The filter gets the whole source image and an unrounded position, so it chooses its own
// neighbours. Work items that fail get_texel_boundary write nothing, which lets the launch size
// exceed the image.
#define QVRT_RESAMPLE_KERNEL(NAME, FILTER)                                                    \
  __kernel void NAME(__read_only image2d_t source, __write_only image2d_t destination) {      \
    const Texel2d t = texel_of(destination);                                                  \
    if (!get_texel_boundary(t)) return;                                                       \
    const float2 p = source_position(image_size(source), t.size, t.gid);                     \
    write_image(destination, FILTER(source, p.x, p.y), t.gid);                               \
  }

// The first argument becomes the kernel's name, which the host must use to create it. Only the
// bicubic and box filters also have tiled kernels below.
QVRT_RESAMPLE_KERNEL(kernel_bilinear, tex2D_bilinear)
QVRT_RESAMPLE_KERNEL(kernel_bicubic, tex2D_bicubic)
QVRT_RESAMPLE_KERNEL(kernel_smooth_bicubic, tex2D_smooth_bicubic)
QVRT_RESAMPLE_KERNEL(kernel_box_average, tex2D_box_average)

#undef QVRT_RESAMPLE_KERNEL

// The bicubic and box filters with the group's part of the source read once into `tile`
// (tile_w x tile_h texels from the source texel the group's first item reads first).
#define QVRT_TILED_RESAMPLE_KERNEL(NAME, FILTER, REACH)                                                      \
  __kernel void NAME(__read_only image2d_t source, __write_only image2d_t destination, __local float4* tile,  \
                     int tile_w, int tile_h) {                                                               \
    const int2 size = (int2)(get_image_width(destination), get_image_height(destination));                  \
    const QVRT_Tile t = load_tile(source, tile, tile_origin(image_size(source), size, REACH), tile_w, tile_h); \
    const Texel2d g = texel_of(destination);                                                                 \
    if (!get_texel_boundary(g)) return;                                                                      \
    const float2 p = source_position(image_size(source), g.size, g.gid);                                    \
    write_image(destination, FILTER(source, t, p.x, p.y), g.gid);                                            \
  }

QVRT_TILED_RESAMPLE_KERNEL(kernel_bicubic_tiled, tex2D_bicubic_tiled, 1)
QVRT_TILED_RESAMPLE_KERNEL(kernel_box_average_tiled, tex2D_box_average_tiled, 1)

#undef QVRT_TILED_RESAMPLE_KERNEL

#endif
#endif
