// Halation: a mask of the dark surroundings of highlights, a contrast image for the log-linear
// blurs, and the layer pass that lays the red-dominant glow over the full-size frame.

// 1 in the dark, 0 in the highlights: 1 - smoothstep(low, high, colour); alpha kept.
__kernel void kernel_halation_mask(__read_only image2d_t source, __write_only image2d_t destination, float low,
                                   float high) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  const float4 m = 1.0f - smoothstep_span(clamp(low, 0.0f, 1.0f), clamp(high, 0.0f, 1.0f), c);
  write_image(destination, (float4)(m.xyz, c.w), t.gid);
}

// smoothstep(low, 1, colour); alpha kept.
__kernel void kernel_halation_contrast(__read_only image2d_t source, __write_only image2d_t destination, float low,
                                       float high) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  (void)high;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination, (float4)(smoothstep_span(low, 1.0f, c).xyz, c.w), t.gid);
}

// The layer over source colours c (red, green, blue; the alpha stays the source's): r the
// resampled base, h the halation image, ml the mask's luma and `visible` the visible-frame
// weight at each pixel; one pixel (T float) or a run (T Lanes).
#define QVRT_HALATION_LAYER(RGB, T)                                                                           \
  QVRT_FUNC RGB halation_layer(RGB c, RGB r, RGB h, T ml, uint mask_mode, float impact, float scattering,       \
                               float scattering_amp, float defringe, RGB visible) {                            \
    /* The light the blurred layers add, red leading green. */                                              \
    T ax = clamp(fmax(fmax(r.x, h.x), c.x) - c.x, 0.0f, 1.0f);                                                \
    T ay = clamp(fmax(fmax(r.y, h.y), c.y) - c.y, 0.0f, 1.0f);                                                \
    T az = clamp(fmax(fmax(r.z, h.z), c.z) - c.z, 0.0f, 1.0f);                                                \
    ax = clamp(fmax(1.2f * ax, ay), 0.0f, 1.0f);                                                              \
    ay = fmin(0.892f * ax, ay);                                                                               \
    const float e = (1.87f - scattering / 1.8f) / 1.2f;                                                       \
    ax = clamp(pow_positive(ax, e), 0.0f, 1.0f);                                                              \
    ay = clamp(pow_positive(ay, e), 0.0f, 1.0f);                                                              \
    az = clamp(pow_positive(az, e), 0.0f, 1.0f);                                                              \
    const T gx = mix(c.x, c.x + ax, ml), gy = mix(c.y, c.y + ay, ml), gz = mix(c.z, c.z + az, ml);           \
    /* Scattering, weighted by the red level of the glowing colour. */                                      \
    const T sm = (0.631f * c.x + 0.1845f * c.y + 0.1845f * c.z) * scattering;                                \
    const T ux = mix(gx, clamp(pow_positive(gx, 0.20f * scattering_amp), 0.0f, 1.0f), sm);                    \
    const T uy = mix(gy, clamp(pow_positive(gy, 0.95f), 0.0f, 1.0f), sm);                                     \
    const T uz = mix(gz, clamp(pow_positive(gz, 1.1f), 0.0f, 1.0f), sm);                                      \
    const T k = pow_positive(gx, 2.4f);                                                                       \
    T fx = clamp(mix(gx, ux, k) - c.x, 0.0f, 1.0f);                                                           \
    T fy = clamp(mix(gy, uy, k) - c.y, 0.0f, 1.0f);                                                           \
    T fz = clamp(mix(gz, uz, k) - c.z, 0.0f, 1.0f);                                                           \
    fy = mix(0.732f * fmin(fx, fy), fy, fx);                                                                  \
    fx *= visible.x;                                                                                          \
    fy *= visible.y;                                                                                          \
    fz *= visible.z;                                                                                          \
    RGB out;                                                                                                  \
    out.x = c.x + fx;                                                                                         \
    out.y = c.y + fy;                                                                                         \
    out.z = c.z + fz;                                                                                         \
    if (defringe > 0.0f) out.z = mix(out.z, (T)(0.0f), defringe * fx);                                        \
    out.x = mix(c.x, out.x, impact);                                                                          \
    out.y = mix(c.y, out.y, impact);                                                                          \
    out.z = mix(c.z, out.z, impact);                                                                          \
    if (mask_mode != 0) {                                                                                     \
      out.x = clamp(out.x - c.x, 0.0f, 1.0f);                                                                 \
      out.y = clamp(out.y - c.y, 0.0f, 1.0f);                                                                 \
      out.z = clamp(out.z - c.z, 0.0f, 1.0f);                                                                 \
    }                                                                                                         \
    return out;                                                                                               \
  }
QVRT_HALATION_LAYER(QVRT_Rgb1, float)
QVRT_HALATION_LAYER(Lanes3, Lanes)
#undef QVRT_HALATION_LAYER

// threshold, low, high and power are part of the signature but take no part in the glow.
__kernel void kernel_halation_layer(__read_only image2d_t source, __write_only image2d_t destination,
                                    __read_only image2d_t resampled, __read_only image2d_t halation,
                                    __read_only image2d_t halation_mask, uint mask_mode, float impact,
                                    float threshold, float low, float high, float scattering, float scattering_amp,
                                    float defringe, float power, __read_only image2d_t overscan_mask) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  (void)threshold;
  (void)low;
  (void)high;
  (void)power;
  const float4 c = sampled_color(source, t.size, t.gid);
  const float4 r = sampled_color(resampled, t.size, t.gid);
  const float4 h = sampled_color(halation, t.size, t.gid);
  const float ml = lum(sampled_color(halation_mask, t.size, t.gid).xyz);
  const QVRT_Rgb1 out = halation_layer(rgb1_of(c), rgb1_of(r), rgb1_of(h), ml, mask_mode, impact, scattering,
                                       scattering_amp, defringe,
                                       rgb1_of(overscan_mask_weight(overscan_mask, t.size, t.gid)));
  write_image(destination, (float4)(out.x, out.y, out.z, c.w), t.gid);
}


// ---- the folded passes: working-size maps in float4 buffers ----
// Each pass writes what the stage passes' work textures hold (rounded to half with `round`
// set, as half-float work textures hold it); a blur's first lane curves and its last column
// pass run inside the producers and consumers around it.

QVRT_FUNC float4 work_value(float4 v, int round) { return round != 0 ? half_rounded(v) : v; }

// The resampled frame, the halation mask and, with base_mode set, the source bicubically at the
// working size (1: rounded, the layer's base; 2: as read, the second smoothing blend's base),
// of working texel gid from the group's tile t of the source.
QVRT_FUNC void halation_input_texel(__read_only image2d_t source, QVRT_Tile t, int2 gid, int2 size,
                                    __global float4* resampled, __global float4* mask, __global float4* base,
                                    float low, float high, int base_mode, int round) {
  const int2 source_size = image_size(source);
  const long i = (long)gid.y * size.x + gid.x;
  const bool same = source_size.x == size.x && source_size.y == size.y;
  const float2 p = source_position(source_size, size, gid);
  const float4 b =
      tile_holds_window(t, p.x, p.y) ? bilinear_held(t, p.x, p.y) : tex2D_bilinear_tiled(source, t, p.x, p.y);
  resampled[i] = work_value(b, round);
  const float4 c = same ? tile_texel(t, source, gid) : b;
  const float4 m = 1.0f - smoothstep_span(clamp(low, 0.0f, 1.0f), clamp(high, 0.0f, 1.0f), c);
  mask[i] = work_value((float4)(m.xyz, c.w), round);
  if (base_mode == 0) return;
  const float4 cubic = base_mode == 2 && same ? tile_texel(t, source, gid) : tex2D_bicubic_tiled(source, t, p.x, p.y);
  base[i] = base_mode == 1 ? work_value(cubic, round) : cubic;
}

// halation_input_texel over the working size, a tile of the source per group.
__kernel void kernel_halation_input(__read_only image2d_t source, __local float4* tile, int tile_w, int tile_h,
                                    int w, int h, __global float4* resampled, __global float4* mask,
                                    __global float4* base, float low, float high, int base_mode, int round) {
  const int2 size = (int2)(w, h);
  const QVRT_Tile t = load_tile(source, tile, tile_origin(image_size(source), size, 1), tile_w, tile_h);
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= w || gid.y >= h) return;
  halation_input_texel(source, t, gid, size, resampled, mask, base, low, high, base_mode, round);
}

// The 1x1 white mask of the smoothing blends sampled bicubically, as the blend reads it.
QVRT_FUNC float4 white_mask_sample(void) {
  const float x = 0.0f - QVRT_SAMPLE_SHIFT;
  const float f = x - floor(x);
  const float4 one = (float4)(1.0f);
  const float4 row = cubic_filter(f, one, one, one, one);
  return cubic_filter(f, row, row, row, row);
}

// A smoothing blend: the erosion's column pass over `work` (its row pass) laid over `base` in
// the normal mode at `opacity`, into `out` (which may be `base`). Four texels of a row per item.
__kernel void kernel_halation_smoothing(__global const float4* work, __global const float4* base,
                                        __global float4* out, int w, int h, float opacity, int round) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  const float4 m = white_mask_sample() * opacity;
  for (int x = x0; x < min(x0 + QVRT_TEXELS, w); ++x) {
    const float4 eroded = work_value(morph_window(work + x, w, h, y, 1, 1), round);
    const long i = (long)y * w + x;
    const float4 b = base[i];
    out[i] = work_value(blend(b, mix(b, eroded, eroded.w), QVRT_Normal, m), round);
  }
}

// The contrast image of four texels of the resampled frame: smoothstep(low, 1, colour), alpha kept.
QVRT_FUNC float16 halation_contrast(float16 r, float low, int round) {
  float16 c = smoothstep_span(low, 1.0f, r);
  c.s37bf = r.s37bf;
  return round != 0 ? half_rounded(c) : c;
}
QVRT_FUNC float16 work_values(float16 v, int round) { return round != 0 ? half_rounded(v) : v; }

// The dilation's column pass over `work` into `mask`, and the first blur's input: the mask's
// red and green beside the contrast image's (of `resampled`), curved forward when folded.
// Items: groups of four columns, runs of QVRT_MORPH_RUN rows.
__kernel void kernel_halation_mask_columns(__global const float4* work, __global const float4* resampled,
                                           __global float4* mask, __global float4* blur_input, int w, int h,
                                           int size, float low, int folded, QVRT_LANE_CURVES, int round) {
  const int x0 = get_global_id(0) * 4, p0 = get_global_id(1) * QVRT_MORPH_RUN;
  if (x0 >= w || p0 >= h) return;
  const int count = min(h - p0, QVRT_MORPH_RUN), n = min(w - x0, 4);
  float16 out[QVRT_MORPH_RUN];
  morph_run(work, w, 1, h, w, x0, p0, count, size, 0, out);
  for (int r = 0; r < count; ++r) {
    const long i = (long)(p0 + r) * w + x0;
    const float16 m = work_values(out[r], round);
    store_texels_n(mask + i, m, n);
    const float16 c = halation_contrast(load_texels_n(resampled + i, n), low, round);
    const float16 v = (float16)(m.s01, c.s01, m.s45, c.s45, m.s89, c.s89, m.scd, c.scd);
    store_texels_n(blur_input + i, folded != 0 ? lanes_forward16(v, QVRT_LANE_CURVE_NAMES) : v, n);
  }
}

// The first blur's result: the mask's luma (its blue not blurred) into the second blur's input
// lane z, the contrast image's blurred red and green curved forward for the second blur (when
// folded2) into lanes x and y. Four texels of a row per item.
__kernel void kernel_halation_blur1_columns(QVRT_GAUSSIAN_RESULT, __global const float4* mask,
                                            __global float4* blur_input, int w, int h, int folded2,
                                            float4 slope2, float4 offset2, uint4 lanes2, int type2, int round) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  int n;
  const float16 v = work_values(gaussian_result16(w, h, x0, y, QVRT_GAUSSIAN_RESULT_NAMES, &n), round);
  if (n == 0) return;
  const long i = (long)y * w + x0;
  const float4 blue = load_texels_n(mask + i, n).s26ae;
  const float4 ml = kIMP_Y_YCbCr_factor.x * v.s048c + kIMP_Y_YCbCr_factor.y * v.s159d + kIMP_Y_YCbCr_factor.z * blue;
  const float16 next = (float16)(v.s23, ml.s0, 0.0f, v.s67, ml.s1, 0.0f, v.sab, ml.s2, 0.0f, v.sef, ml.s3, 0.0f);
  store_texels_n(blur_input + i, folded2 != 0 ? lanes_forward16(next, slope2, offset2, lanes2, type2) : next, n);
}

// The second blur's result: the halation image (blue the contrast image's) with the mask's luma.
__kernel void kernel_halation_blur2_columns(QVRT_GAUSSIAN_RESULT, __global const float4* resampled,
                                            __global float4* halation, int w, int h, float low, int round) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  int n;
  const float16 r = gaussian_result16(w, h, x0, y, QVRT_GAUSSIAN_RESULT_NAMES, &n);
  if (n == 0) return;
  const long i = (long)y * w + x0;
  const float16 v = work_values(r, round);
  const float4 blue = halation_contrast(load_texels_n(resampled + i, n), low, round).s26ae;
  store_texels_n(halation + i, (float16)(v.s01, blue.s0, r.s2, v.s45, blue.s1, r.s6, v.s89, blue.s2, r.sa, v.scd,
                                         blue.s3, r.se),
                 n);
}
