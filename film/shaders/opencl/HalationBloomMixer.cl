// Halation and bloom rendered from one source and combined: the halation result (or, in its
// mask view, its difference to the source) with the bloom's added light.

// Source colours c with the halation result h and the bloom's added light b (red, green,
// blue); one pixel (T float) or a run (T Lanes).
#define QVRT_HALATION_BLOOM_MIX(RGB, T)                                                                      \
  QVRT_FUNC T halation_bloom_mix_channel(T c, T h, T b, uint bloom_enabled, uint halation_enabled,           \
                                         uint bloom_mask_mode, uint halation_mask_mode) {                    \
    T r = c;                                                                                                 \
    if (halation_enabled != 0) {                                                                             \
      r = halation_mask_mode != 0 ? h - c : h; /* the mask view is not clamped */                           \
      if (bloom_enabled != 0) {                                                                              \
        if (bloom_mask_mode != 0) r = halation_mask_mode != 0 ? fmax(h - c, b) : b;                          \
        else if (halation_mask_mode == 0) r = h + b;                                                         \
      }                                                                                                      \
    } else if (bloom_enabled != 0) {                                                                         \
      r = b;                                                                                                 \
      if (bloom_mask_mode == 0) r += c;                                                                      \
    }                                                                                                        \
    return r;                                                                                                \
  }                                                                                                          \
  QVRT_FUNC RGB halation_bloom_mix(RGB c, RGB h, RGB b, uint bloom_enabled, uint halation_enabled,           \
                                   uint bloom_mask_mode, uint halation_mask_mode) {                          \
    RGB r;                                                                                                   \
    r.x = halation_bloom_mix_channel(c.x, h.x, b.x, bloom_enabled, halation_enabled, bloom_mask_mode,        \
                                     halation_mask_mode);                                                    \
    r.y = halation_bloom_mix_channel(c.y, h.y, b.y, bloom_enabled, halation_enabled, bloom_mask_mode,        \
                                     halation_mask_mode);                                                    \
    r.z = halation_bloom_mix_channel(c.z, h.z, b.z, bloom_enabled, halation_enabled, bloom_mask_mode,        \
                                     halation_mask_mode);                                                    \
    return r;                                                                                                \
  }
QVRT_HALATION_BLOOM_MIX(QVRT_Rgb1, float)
QVRT_HALATION_BLOOM_MIX(Lanes3, Lanes)
#undef QVRT_HALATION_BLOOM_MIX

__kernel void kernel_halation_bloom_mixer(__read_only image2d_t source, __write_only image2d_t destination,
                                          __read_only image2d_t bloom_source, __read_only image2d_t halation_source,
                                          uint bloom_enabled, uint halation_enabled, uint bloom_mask_mode,
                                          uint halation_mask_mode) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  const float4 h = halation_enabled != 0 ? sampled_color(halation_source, t.size, t.gid) : c;
  const float4 b = bloom_enabled != 0 ? sampled_color(bloom_source, t.size, t.gid) : c;
  const QVRT_Rgb1 r = halation_bloom_mix(rgb1_of(c), rgb1_of(h), rgb1_of(b), bloom_enabled, halation_enabled,
                                         bloom_mask_mode, halation_mask_mode);
  write_image(destination, (float4)(r.x, r.y, r.z, c.w), t.gid);
}

// The inputs of halation and bloom of one working size from one read of the source: what
// kernel_halation_input and kernel_bloom_input write, from the same tile per group.
__kernel void kernel_light_input(__read_only image2d_t source, __local float4* tile, int tile_w, int tile_h, int w,
                                 int h, __global float4* resampled, __global float4* mask, __global float4* base,
                                 float low, float high, int base_mode, int round, __global float4* working,
                                 __global float4* threshold, __global float4* reversed, float upper, float falloff,
                                 int round_work, int round_source) {
  const int2 size = (int2)(w, h);
  const QVRT_Tile t = load_tile(source, tile, tile_origin(image_size(source), size, 1), tile_w, tile_h);
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= w || gid.y >= h) return;
  halation_input_texel(source, t, gid, size, resampled, mask, base, low, high, base_mode, round);
  bloom_input_texel(source, t, gid, size, working, threshold, reversed, upper, falloff, round_work, round_source);
}

// Two maps of one size (b read with read_b set) at a run of QVRT_LANES pixels of row y from x0
// of a frame of `size`, by the sampled_color rule at the positions of their table: one sampler
// per QVRT_TEXELS pixels serves both; pixels past the row's end repeat its last one.
QVRT_FUNC void map_runs(__global const float4* a, __global const float4* b, int read_b, int2 map_size, int2 size,
                        __global const float* positions, int x0, int y, Lanes4* ra, Lanes4* rb) {
  float4 pa[QVRT_LANES], pb[QVRT_LANES];
  for (int k = 0; k < QVRT_LANES; k += QVRT_TEXELS) {
    const int xs = min(x0 + k, size.x - 1);
    const QVRT_RowSampler s = row_sampler(map_size, size, positions, xs, y, min(size.x - xs, QVRT_TEXELS));
    for (int i = 0; i < QVRT_TEXELS; ++i) {
      pa[k + i] = row_sample(a, &s, i);
      if (read_b != 0) pb[k + i] = row_sample(b, &s, i);
    }
  }
  *ra = pixels_to_lanes(pa);
  if (read_b != 0) *rb = pixels_to_lanes(pb);
}

// Halation and bloom from their working-size maps over the full-size source in one pass, mixed
// as kernel_halation_bloom_mixer mixes the two results; a run of QVRT_LANES pixels of a row per
// item, each channel a vector across the run. The halation map holds the halation image's red,
// green and blue and the mask's luma; its layer base is the source itself or a map of its own.
// The bloom's maps are the glow and the emission; its added light alone enters the mix (glow
// mode 1). layer_mask_mode is the halation layer's own mask view. Each effect's maps are read at
// the positions of its table.
__kernel void kernel_light_composite(__read_only image2d_t source, __write_only image2d_t destination,
                                     uint halation_enabled, uint bloom_enabled, uint bloom_mask_mode,
                                     uint halation_mask_mode, uint layer_mask_mode, __global const float4* halation,
                                     __global const float4* layer_base, int2 halation_size,
                                     __global const float* halation_positions, uint base_is_source,
                                     float impact, float scattering, float scattering_amp, float defringe,
                                     __global const float4* glow, __global const float4* emission, int2 bloom_size,
                                     __global const float* bloom_positions, float lights_mask_level, float bloom_impact,
                                     float saturation,
                                     __read_only image2d_t overscan_mask) {
  const int2 size = (int2)(get_image_width(destination), get_image_height(destination));
  const int x0 = get_global_id(0) * QVRT_LANES, y = get_global_id(1);
  if (x0 >= size.x || y >= size.y) return;
  const Lanes4 source_run = sampled_run(source, size, x0, y);
  const Lanes3 c = rgb_of(source_run);
  const Lanes3 visible = has_overscan_mask(overscan_mask) ? rgb_of(sampled_run(overscan_mask, size, x0, y))
                                                          : color3((Lanes)(1.0f), (Lanes)(1.0f), (Lanes)(1.0f));
  Lanes3 h = c, b = c;
  if (halation_enabled != 0) {
    Lanes4 map, base;
    map_runs(halation, layer_base, base_is_source == 0, halation_size, size, halation_positions, x0, y, &map, &base);
    const Lanes3 r = base_is_source != 0 ? c : rgb_of(base);
    h = halation_layer(c, r, rgb_of(map), map.w, layer_mask_mode, impact, scattering, scattering_amp, defringe,
                       visible);
  }
  if (bloom_enabled != 0) {
    Lanes4 g, k;
    map_runs(glow, emission, 1, bloom_size, size, bloom_positions, x0, y, &g, &k);
    b = glow_blend(rgb_of(g), c, rgb_of(k), 1, lights_mask_level, bloom_impact, saturation, visible);
  }
  const Lanes3 r = halation_bloom_mix(c, h, b, bloom_enabled, halation_enabled, bloom_mask_mode, halation_mask_mode);
  float4 pixels[QVRT_LANES];
  lanes_to_pixels(with_alpha(r, source_run.w), pixels);
  for (int i = 0; i < QVRT_LANES && x0 + i < size.x; ++i) write_image(destination, pixels[i], (int2)(x0 + i, y));
}
