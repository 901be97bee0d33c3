// The fused per-pixel pass: consecutive per-pixel film kernels of a chain run in one launch,
// one read and one write of the frame. Each work item takes a run of QVRT_LANES pixels of a row
// and each step computes on the run what its kernel computes on a pixel (the same functions,
// lanes.h); the 3D tables are float4 buffers read as the kernels' linear, mirrored image sampler
// reads them.

// One table of a step: 0 to 7 name the pass's table arguments.
#define QVRT_FUSED_TABLE_ARGUMENTS                                                                            \
  __global const float4 *table0, __global const float4 *table1, __global const float4 *table2,               \
      __global const float4 *table3, __global const float4 *table4, __global const float4 *table5,           \
      __global const float4 *table6, __global const float4 *table7

QVRT_FUNC __global const float4* fused_table(uint index, QVRT_FUSED_TABLE_ARGUMENTS) {
  switch (index) {
    case 0: return table0;
    case 1: return table1;
    case 2: return table2;
    case 3: return table3;
    case 4: return table4;
    case 5: return table5;
    case 6: return table6;
    default: return table7;
  }
}

__kernel void kernel_lumidrex_fused_pass(__read_only image2d_t source, __write_only image2d_t destination,
                                         __global const QVRT_FusedStep* steps, uint count,
                                         __read_only image2d_t overscan_mask, __read_only image2d_t blend_source,
                                         QVRT_FUSED_TABLE_ARGUMENTS, __global const float4* ca_maps,
                                         __global const float* ca_positions) {
  const int2 size = (int2)(get_image_width(destination), get_image_height(destination));
  const int x0 = get_global_id(0) * QVRT_LANES, y = get_global_id(1);
  if (x0 >= size.x || y >= size.y) return;
  Lanes4 c = sampled_run(source, size, x0, y);
  for (uint i = 0; i < count; ++i) {
    __global const QVRT_FusedStep* s = steps + i;
    __global const float4* table =
        fused_table(s->table, table0, table1, table2, table3, table4, table5, table6, table7);
    const int n = (int)s->table_size;
    switch (s->op) {
      case QVRT_FusedStreamTransform: {
        // flags: direction, table on, function on; values: impact.
        Lanes3 color = stream_transform_before_table(rgb_of(c), s->gamma, s->log, (QVRT_TransformDirection)s->flags[0],
                                                     s->flags[1], s->flags[2]);
        if (s->flags[1] != 0) color = rgb_of(table_mirrored_trilinear(table, n, clamp(color, 0.0f, 1.0f)));
        c = stream_transform_after_table(c, color, s->values[0]);
        break;
      }
      case QVRT_FusedSourceBoost:
        c = source_boost_color(c, s->values[0], s->values[1], s->values[2], s->values[3], s->values[4], s->flags[0]);
        break;
      case QVRT_FusedWhiteBalance:
        c = white_balance_color(c, s->values[0], s->values[1]);
        break;
      case QVRT_FusedFilmCompression:
        c = film_compression_color(c, s->values[0], s->values[1], s->values[2], s->values[3]);
        break;
      case QVRT_FusedCameraProfile:
        c = with_alpha(rgb_of(table_mirrored_trilinear(table, n, rgb_of(c))), c.w);
        break;
      case QVRT_FusedFilmProfile: {
        // The exposures' tables mixed into one by the host; flags: compression, paper.
        const Lanes3 x = film_profile_lookup(rgb_of(c), s->flags[0], s->values[1]);
        c = film_profile_color(c, rgb_of(table_mirrored_trilinear(table, n, x)), s->values[0], s->flags[0],
                               s->values[1], s->flags[1]);
        break;
      }
      case QVRT_FusedFilmNormalize:
        c = film_normalize_color(c, s->flags[0]);
        break;
      case QVRT_FusedFilmPrint:
        c = film_print_color(c, table_mirrored_trilinear(table, n, rgb_of(c)), s->values[0]);
        break;
      case QVRT_FusedColorHead: {
        const uint masked = has_overscan_mask(overscan_mask);
        const Lanes3 visible =
            masked ? rgb_of(sampled_run(overscan_mask, size, x0, y)) : color3((Lanes)(1.0f), (Lanes)(1.0f), (Lanes)(1.0f));
        c = color_head_color(c, masked, visible, s->values[0], s->values[1], s->values[2], s->values[3], s->values[4],
                             s->values[5], s->values[6], s->values[7], s->values[8], (QVRT_BlendingMode)s->flags[0]);
        break;
      }
      case QVRT_FusedFilmSaturation:
        c = adjust_print_saturation(c, s->values[0], s->values[1]);
        break;
      case QVRT_FusedFilmExpand:
        c = film_expand_color(c, s->values[0], s->values[1], s->values[2], (QVRT_BlendingMode)s->flags[0]);
        break;
      case QVRT_FusedOutputBlend:
        c = output_blend_color(c, sampled_run(blend_source, size, x0, y), s->values[0]);
        break;
      case QVRT_FusedCAReduction:
        // flags: the maps' width and height.
        c = ca_reduction_run(c, ca_maps, (int2)((int)s->flags[0], (int)s->flags[1]), size, ca_positions, x0, y);
        break;
    }
  }
  float4 pixels[QVRT_LANES];
  lanes_to_pixels(c, pixels);
  for (int i = 0; i < QVRT_LANES && x0 + i < size.x; ++i) write_image(destination, pixels[i], (int2)(x0 + i, y));
}

// A stock table as the fused pass reads it: a, or a mixed toward b by k, texel by texel.
__kernel void kernel_lumidrex_table_to_buffer(__read_only image3d_t a, __read_only image3d_t b, float k,
                                              __global float4* table) {
  const int3 size = (int3)(get_image_width(a), get_image_height(a), get_image_depth(a));
  const int3 gid = (int3)(get_global_id(0), get_global_id(1), get_global_id(2));
  if (gid.x >= size.x || gid.y >= size.y || gid.z >= size.z) return;
  const float4 v = read_image(a, gid);
  table[(gid.z * size.y + gid.y) * size.x + gid.x] = k == 0.0f ? v : mix(v, read_image(b, gid), k);
}

#undef QVRT_FUSED_TABLE_ARGUMENTS
