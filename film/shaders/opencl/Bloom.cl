// Bloom: emitting highlights near contrasty edges, spread by a wide blur and added to the frame
// where the source is not already bright.

// Colours with luma below upper are scaled by 1 - falloff; alpha kept.
__kernel void kernel_glowUpperThreshold(__read_only image2d_t source, __write_only image2d_t destination, float upper,
                                        float falloff) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  const float above = lum(c.xyz) >= upper ? 1.0f : 0.0f;
  write_image(destination, (float4)(c.xyz * mix(clamp(4.0f * above, 0.0f, 1.0f), 1.0f, 1.0f - falloff), c.w), t.gid);
}

// 1 - rgb with is_inverse set, else a copy; alpha kept.
__kernel void kernel_glowReveresedEdges(__read_only image2d_t source, __write_only image2d_t destination,
                                        uint is_inverse) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination, is_inverse != 0 ? (float4)(1.0f - c.xyz, c.w) : c, t.gid);
}

// level stops of gain; alpha kept.
__kernel void kernel_glowBrightness(__read_only image2d_t blured, __write_only image2d_t destination, float level) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(blured, t.size, t.gid);
  write_image(destination, (float4)(c.xyz * exp2(level), c.w), t.gid);
}

// Damps the emission by the luma of the inverse mask; alpha kept.
__kernel void kernel_glowBlendInverseMask(__read_only image2d_t blured, __write_only image2d_t destination,
                                          __read_only image2d_t inverse) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(blured, t.size, t.gid);
  const float o = lum(clamp(sampled_color(inverse, t.size, t.gid).xyz, 0.0f, 1.0f));
  write_image(destination, (float4)(c.xyz * o, c.w), t.gid);
}

// Keeps the emission near edges: times the larger of the edge map's red and green; alpha kept.
__kernel void kernel_glowMaskBlender(__read_only image2d_t blured, __write_only image2d_t destination,
                                     __read_only image2d_t mask) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(blured, t.size, t.gid);
  const float4 k = sampled_color(mask, t.size, t.gid);
  write_image(destination, (float4)(c.xyz * fmax(k.x, k.y), c.w), t.gid);
}

// The glow added to the source, fading over bright source pixels; only the added light is
// saturation-adjusted. mode 1 writes the added light alone.
// The glow's added light (with `mode` 0, added to the source) for source colours src (red,
// green, blue), b the glow, k the emission and `visible` the visible-frame weight at each pixel;
// one pixel (T float) or a run (T Lanes).
#define QVRT_GLOW_BLEND(RGB, T)                                                                          \
  QVRT_FUNC RGB glow_blend(RGB b, RGB src, RGB k, uint mode, float lights_mask_level, float impact,       \
                           float saturation, RGB visible) {                                              \
    const T mo = clamp(fmax(k.x, k.y), 0.0f, 1.0f);                                                      \
    const T luma = kIMP_Y_YCbCr_factor.x * src.x + kIMP_Y_YCbCr_factor.y * src.y +                       \
                   kIMP_Y_YCbCr_factor.z * src.z;                                                        \
    const T lm = clamp(1.0f - pow_positive(luma, 0.25f) * lights_mask_level, 0.0f, 1.0f);                \
    const T gx = fmax(b.x * mo * lm, b.x) * visible.x;                                                   \
    const T gy = fmax(b.y * mo * lm, b.y) * visible.y;                                                   \
    const T gz = fmax(b.z * mo * lm, b.z) * visible.z;                                                   \
    RGB r;                                                                                               \
    r.x = clamp(mix(src.x, mix(src.x, fmax(src.x, src.x + gx), lm), impact) - src.x, 0.0f, 1.0f);        \
    r.y = clamp(mix(src.y, mix(src.y, fmax(src.y, src.y + gy), lm), impact) - src.y, 0.0f, 1.0f);        \
    r.z = clamp(mix(src.z, mix(src.z, fmax(src.z, src.z + gz), lm), impact) - src.z, 0.0f, 1.0f);        \
    const T y = kIMP_Y_YCbCr_factor.x * r.x + kIMP_Y_YCbCr_factor.y * r.y + kIMP_Y_YCbCr_factor.z * r.z;  \
    r.x = mix(y, r.x, saturation);                                                                       \
    r.y = mix(y, r.y, saturation);                                                                       \
    r.z = mix(y, r.z, saturation);                                                                       \
    if (mode == 0) {                                                                                     \
      r.x += src.x;                                                                                      \
      r.y += src.y;                                                                                      \
      r.z += src.z;                                                                                      \
    }                                                                                                    \
    return r;                                                                                            \
  }
QVRT_GLOW_BLEND(QVRT_Rgb1, float)
QVRT_GLOW_BLEND(Lanes3, Lanes)
#undef QVRT_GLOW_BLEND

__kernel void kernel_glowBlender(__read_only image2d_t blured, __write_only image2d_t destination,
                                 __read_only image2d_t source, __read_only image2d_t mask, uint mode,
                                 float lights_mask_level, float impact, float saturation,
                                 __read_only image2d_t overscan_mask) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 b = sampled_color(blured, t.size, t.gid);
  const float4 src = sampled_color(source, t.size, t.gid);
  const float4 k = sampled_color(mask, t.size, t.gid);
  const QVRT_Rgb1 r = glow_blend(rgb1_of(b), rgb1_of(src), rgb1_of(k), mode, lights_mask_level, impact, saturation,
                                 rgb1_of(overscan_mask_weight(overscan_mask, t.size, t.gid)));
  write_image(destination, (float4)(r.x, r.y, r.z, src.w), t.gid);
}

// ---- the folded passes: working-size maps in float4 buffers ----
// Each pass writes what the stage passes' work textures hold: rounded to half where a
// half-float texture held the value (round_work for the work-format textures, round_source for
// those of the source's format).

QVRT_FUNC float4 bloom_value(float4 v, int round) { return round != 0 ? half_rounded(v) : v; }
QVRT_FUNC float16 bloom_values(float16 v, int round) { return round != 0 ? half_rounded(v) : v; }

// The working copy (box average), the emitter's threshold image and the reversed threshold
// image that the inverse mask blurs, of working texel gid from the group's tile t of the source.
QVRT_FUNC void bloom_input_texel(__read_only image2d_t source, QVRT_Tile t, int2 gid, int2 size,
                                 __global float4* working, __global float4* threshold, __global float4* reversed,
                                 float upper, float falloff, int round_work, int round_source) {
  const long i = (long)gid.y * size.x + gid.x;
  const float2 p = source_position(image_size(source), size, gid);
  const float4 box =
      tile_holds_window(t, p.x, p.y) ? box_average_held(t, p.x, p.y) : tex2D_box_average_tiled(source, t, p.x, p.y);
  const float4 c = bloom_value(box, round_source);
  working[i] = c;
  const float above = lum(c.xyz) >= upper ? 1.0f : 0.0f;
  const float4 d = bloom_value((float4)(c.xyz * mix(clamp(4.0f * above, 0.0f, 1.0f), 1.0f, 1.0f - falloff), c.w),
                               round_work);
  threshold[i] = d;
  reversed[i] = bloom_value((float4)(1.0f - d.xyz, d.w), round_source);
}

// bloom_input_texel over the working size, a tile of the source per group.
__kernel void kernel_bloom_input(__read_only image2d_t source, __local float4* tile, int tile_w, int tile_h, int w,
                                 int h, __global float4* working, __global float4* threshold,
                                 __global float4* reversed, float upper, float falloff, int round_work,
                                 int round_source) {
  const int2 size = (int2)(w, h);
  const QVRT_Tile t = load_tile(source, tile, tile_origin(image_size(source), size, 1), tile_w, tile_h);
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= w || gid.y >= h) return;
  bloom_input_texel(source, t, gid, size, working, threshold, reversed, upper, falloff, round_work, round_source);
}

// The emission (the emitter's blur, brightness and the damping by the inverse mask: a buffer
// of the working size, or with inverse_reduced set, a reduced result brought up at the positions
// of inverse_positions), and the working copy it replaces: the emission kept near the edges (the
// blurred edge map, resampled bilinearly at edge_positions as the edge detector's last pass
// does). Four texels of a row per item.
__kernel void kernel_bloom_emission(QVRT_BLUR_RESULT, int inverse_reduced, __global const float4* inverse,
                                    int inverse_w, int inverse_h, __global const float* inverse_positions,
                                    __global const float4* edges, __global const float* edge_positions,
                                    __global float4* emission, __global float4* working, int w, int h, float level,
                                    int round_work, int round_source) {
  float4 r[QVRT_TEXELS];
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  const int n = fast_blur_result4(w, h, x0, y, QVRT_BLUR_RESULT_NAMES, r);
  if (n == 0) return;
  for (int k = n; k < QVRT_TEXELS; ++k) r[k] = r[n - 1];
  const int2 size = (int2)(w, h);
  const QVRT_RowSampler up =
      row_sampler_of((int2)(inverse_w, inverse_h), size, inverse_positions, x0, y, n, inverse_reduced == 0);
  const QVRT_RowSampler at = row_sampler_of(size, size, edge_positions, x0, y, n, true);
  float4 inv[QVRT_TEXELS], e[QVRT_TEXELS];
  for (int k = 0; k < QVRT_TEXELS; ++k) {
    inv[k] = inverse_reduced != 0 ? row_sample(inverse, &up, k) : inverse[(long)y * w + x0 + min(k, n - 1)];
    e[k] = row_sample(edges, &at, k);
  }
  const float gain = exp2(level);
  float16 d = bloom_values(texels16(r), round_work);
  d = bloom_values(d * (float16)(gain, gain, gain, 1.0f, gain, gain, gain, 1.0f, gain, gain, gain, 1.0f, gain, gain,
                                 gain, 1.0f),
                   round_work);
  const float16 damp = clamp(bloom_values(texels16(inv), round_source), 0.0f, 1.0f);
  const float4 o = kIMP_Y_YCbCr_factor.x * damp.s048c + kIMP_Y_YCbCr_factor.y * damp.s159d +
                   kIMP_Y_YCbCr_factor.z * damp.s26ae;
  float16 scale = per_texel(o);
  scale.s37bf = (float4)(1.0f);
  d = bloom_values(d * scale, round_work);
  const long i = (long)y * w + x0;
  store_texels_n(emission + i, d, n);
  const float16 edge = bloom_values(texels16(e), round_source);
  scale = per_texel(fmax(edge.s048c, edge.s159d));
  scale.s37bf = (float4)(1.0f);
  store_texels_n(working + i, bloom_values(d * scale, round_source), n);
}
