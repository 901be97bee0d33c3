// Chromatic-aberration reduction: the fringe path of the working copy, and the final chroma mix.

// Hue, saturation and value, each in [0, 1].
QVRT_FUNC float3 ca_rgb_to_hsv(float3 c) {
  const float4 k = (float4)(0.0f, -1.0f / 3.0f, 2.0f / 3.0f, -1.0f);
  const float4 p = c.y >= c.z ? (float4)(c.y, c.z, k.x, k.y) : (float4)(c.z, c.y, k.w, k.z);
  const float4 q = c.x >= p.x ? (float4)(c.x, p.y, p.z, p.x) : (float4)(p.x, p.y, p.w, c.x);
  const float d = q.x - fmin(q.w, q.y);
  return (float3)(fabs(q.z + (q.w - q.y) / (6.0f * d + 1e-10f)), d / (q.x + 1e-10f), q.x);
}

QVRT_FUNC float3 ca_hsv_to_rgb(float3 hsv) {
  const float3 p = fabs(fract(hsv.x + (float3)(1.0f, 2.0f / 3.0f, 1.0f / 3.0f)) * 6.0f - 3.0f);
  return hsv.z * mix((float3)(1.0f), clamp(p - 1.0f, 0.0f, 1.0f), hsv.y);
}

QVRT_FUNC float ca_luma(float3 c) { return dot(c, kIMP_Y_YCbCr_factor); }

// The fringe path at a pixel of the working copy s, with p the edge map and h the blurred copy
// there; k the reduction amount, q the detail factor. Alpha is the copy's.
QVRT_FUNC float4 ca_fringe_path(float4 s, float4 p, float4 h, float k, float q) {
  const float lh = ca_luma(h.xyz);
  const float lp = p.x + p.y + p.z;
  const float tone = smoothstep(0.5f, 1.0f, lh);
  const float ti = tone * (1.0f - (tone - smoothstep(0.0f, 0.2f, 1.0f - lh)));
  const float path = ti * smoothstep(0.2f, 1.0f, lp);

  const float3 hsv = ca_rgb_to_hsv(s.xyz);
  const float lx = clamp(4.0f * hsv.x, 0.0f, 1.0f);
  const float3 fringe = mix(ca_hsv_to_rgb((float3)(0.0f, hsv.y, hsv.z)), (float3)(ca_luma(s.xyz)), lx);
  const float impact = path * clamp(2.0f * k * clamp(1.0f - 0.7f * hsv.x * hsv.x * hsv.x, 0.0f, 1.0f), 0.0f, 1.0f);
  const float3 c = mix(s.xyz, fringe, impact);
  return (float4)(smoothstep(0.0f, 1.0f, (s.xyz - c) * q * 8.0f), s.w);
}

// Per pixel of the edge map: source the working copy, ca_highlights its blur.
__kernel void kernel_ca_reduction_overlay(__read_only image2d_t source, __write_only image2d_t destination,
                                          __read_only image2d_t ca_path, __read_only image2d_t ca_highlights,
                                          float ca_reduction, float ca_details) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 s = sampled_color(source, t.size, t.gid);
  const float4 p = read_image(ca_path, t.gid);
  const float4 h = sampled_color(ca_highlights, t.size, t.gid);
  write_image(destination, ca_fringe_path(s, p, h, ca_reduction, ca_details), t.gid);
}

// Per pixel of the destination: the source's Lab a and b move towards the averaged copy's
// where the dilated fringe mask is set.
__kernel void kernel_ca_reduction(__read_only image2d_t source, __write_only image2d_t destination,
                                  __read_only image2d_t ca_path, __read_only image2d_t average_text) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 s = sampled_color(source, t.size, t.gid);
  const float4 p = sampled_color(ca_path, t.size, t.gid);
  const float4 a = sampled_color(average_text, t.size, t.gid);
  const float w = smoothstep(0.5f, 1.0f, dot(p.xyz, (float3)(1.1f, 0.8f, 1.1f)));
  float3 lab = IMPrgb2lab(s.xyz);
  const float3 average = IMPrgb2lab(a.xyz);
  lab.yz = mix(lab.yz, average.yz, w);
  write_image(destination, (float4)(IMPlab2rgb(lab), s.w), t.gid);
}

// ---- the folded passes: working maps in float4 buffers ----
// Each pass keeps what the stage passes' work textures hold (rounded to half with `round` set,
// when they take the source's half-float format); the blur's curves and its column pass run
// inside the passes around it, the dilation's and the chroma average's line passes side by side.

QVRT_FUNC float4 ca_value(float4 v, int round) { return round != 0 ? half_rounded(v) : v; }

// The working copy (bilinear at the source positions of its columns and rows, `positions`), its
// L*a*b* for the chroma average and the blur's input (curved forward when folded); four texels
// of a row per item.
__kernel void kernel_ca_input(__read_only image2d_t source, __global const float* positions, __global float4* working,
                              __global float4* lab, __global float4* blur_input, int w, int h, int folded,
                              QVRT_LANE_CURVES, int round) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  const int n = min(w - x0, QVRT_TEXELS);
  float4 t[QVRT_TEXELS];
  for (int k = 0; k < QVRT_TEXELS; ++k) t[k] = tex2D_bilinear(source, positions[x0 + min(k, n - 1)], positions[w + y]);
  float16 c = texels16(t);
  if (round != 0) c = half_rounded(c);
  const long i = (long)y * w + x0;
  store_texels_n(working + i, c, n);
  store_texels_n(lab + i, morph_lab16(c), n);
  store_texels_n(blur_input + i, folded != 0 ? lanes_forward16(c, QVRT_LANE_CURVE_NAMES) : c, n);
}

// The fringe path of four texels of a row: the blur's column pass, the edge map's last pass
// (a bilinear resample) and the overlay.
__kernel void kernel_ca_path(QVRT_GAUSSIAN_RESULT, __global const float4* working, __global const float4* edges,
                             __global float4* path, int w, int h, float amount, float details, int round) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  int n;
  const float16 blurred = gaussian_result16(w, h, x0, y, QVRT_GAUSSIAN_RESULT_NAMES, &n);
  if (n == 0) return;
  float4 b[QVRT_TEXELS];
  texels_of(round != 0 ? half_rounded(blurred) : blurred, b);
  const int2 size = (int2)(w, h);
  for (int k = 0; k < n; ++k) {
    const long i = (long)y * w + x0 + k;
    const float2 p = source_position(size, size, (int2)(x0 + k, y));
    const float4 e = ca_value(channel_bilinear(edges, size, p.x, p.y), round);
    path[i] = ca_value(ca_fringe_path(working[i], e, b[k], amount, details), round);
  }
}

// The sums of a* and b* (lanes y and z) over the windows of 2 size + 1 texels of a row around
// four texels from x0 on, and of a column around four texels of row y, in morph_window's order
// (edges clamped).
QVRT_FUNC float16 ca_row_sums(__global const float4* row, int w, int x0, int size) {
  float16 sum = (float16)(0.0f);
  for (int j = -size; j <= size; ++j) {
    float4 v[QVRT_TEXELS];
    for (int k = 0; k < QVRT_TEXELS; ++k) v[k] = row[clamp(x0 + k + j, 0, w - 1)];
    sum += texels16(v);
  }
  return sum;
}
QVRT_FUNC float16 ca_column_sums(__global const float4* texels, int w, int h, int x0, int y, int n, int size) {
  float16 sum = (float16)(0.0f);
  for (int j = -size; j <= size; ++j) sum += load_texels_n(texels + (long)clamp(y + j, 0, h - 1) * w + x0, n);
  return sum;
}

// The row passes of four texels: the path dilated (window 1) and the chroma averaged over
// 2 size + 1 texels, each kept as the row pass of the line kernels keeps it.
__kernel void kernel_ca_rows(__global const float4* path, __global const float4* lab, __global float4* path_rows,
                             __global float4* average_rows, int w, int h, int size) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  const int n = min(w - x0, QVRT_TEXELS);
  const long i = (long)y * w + x0;
  float16 dilated = (float16)(0.0f);
  for (int j = -1; j <= 1; ++j) {
    float4 v[QVRT_TEXELS];
    for (int k = 0; k < QVRT_TEXELS; ++k) v[k] = path[(long)y * w + clamp(x0 + k + j, 0, w - 1)];
    dilated = fmax(dilated, texels16(v));
  }
  store_texels_n(path_rows + i, half_rounded(dilated), n);
  const float16 sums = ca_row_sums(lab + (long)y * w, w, x0, size) / (float)(2 * (long)size + 1);
  const float16 average = morph_rgb16(load_texels_n(lab + i, n), sums.s159d, sums.s26ae);
  store_texels_n(average_rows + i, morph_lab16(half_rounded(average)), n);
}

// The column passes of four texels into the maps of the final pass: the chroma-averaged copy
// in red, green and blue, and the weighted sum of the dilated path's channels.
__kernel void kernel_ca_columns(__global const float4* path_rows, __global const float4* average_rows,
                                __global float4* maps, int w, int h, int size, int round) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  const int n = min(w - x0, QVRT_TEXELS);
  const long i = (long)y * w + x0;
  float16 dilated = (float16)(0.0f);
  for (int j = -1; j <= 1; ++j)
    dilated = fmax(dilated, load_texels_n(path_rows + (long)clamp(y + j, 0, h - 1) * w + x0, n));
  const float16 sums = ca_column_sums(average_rows, w, h, x0, y, n, size) / (float)(2 * (long)size + 1);
  float16 average = morph_rgb16(load_texels_n(average_rows + i, n), sums.s159d, sums.s26ae);
  if (round != 0) {
    dilated = half_rounded(dilated);
    average = half_rounded(average);
  }
  const float4 mask = 1.1f * dilated.s048c + 0.8f * dilated.s159d + 1.1f * dilated.s26ae;
  store_texels_n(maps + i,
                 (float16)(average.s012, mask.s0, average.s456, mask.s1, average.s89a, mask.s2, average.scde, mask.s3),
                 n);
}

// The final chroma mix on a run of the fused pass (c, row y from x0 of a frame of `size`): the
// maps (map_size) read by the sampled_color rule (bilinear at `positions`, the frame's columns
// then rows); the average's L*a*b* only where some pixel's mask is set.
QVRT_FUNC Lanes4 ca_reduction_run(Lanes4 c, __global const float4* maps, int2 map_size, int2 size,
                                  __global const float* positions, int x0, int y) {
  float4 m[QVRT_LANES];
  for (int g = 0; g < QVRT_LANES; g += QVRT_TEXELS) {
    const int x = min(x0 + g, size.x - 1);
    const QVRT_RowSampler sampler = row_sampler(map_size, size, positions, x, y, min(size.x - x, QVRT_TEXELS));
    for (int i = 0; i < QVRT_TEXELS; ++i) m[g + i] = row_sample(maps, &sampler, i);
  }
  const Lanes4 map = pixels_to_lanes(m);
  const Lanes weight = smoothstep(0.5f, 1.0f, map.w);
  // Without a mask L*a*b* goes there and back unchanged: XYZ stands for it.
  Lanes3 xyz = IMPrgb_2_XYZ(rgb_of(c));
  if (any(weight > 0.0f)) {
    Lanes3 lab = IMPXYZ_2_Lab(xyz);
    const Lanes3 average = IMPrgb2lab(rgb_of(map));
    lab.y = mix(lab.y, average.y, weight);
    lab.z = mix(lab.z, average.z, weight);
    xyz = IMPLab_2_XYZ(lab);
  }
  return with_alpha(IMPXYZ_2_rgb(xyz), c.w);
}

// The final mix alone, a run of QVRT_LANES pixels of a row per item: the fused pass's CA step.
__kernel void kernel_ca_reduction_runs(__read_only image2d_t source, __write_only image2d_t destination,
                                       __global const float4* maps, __global const float* positions, int map_w,
                                       int map_h) {
  const int2 size = (int2)(get_image_width(destination), get_image_height(destination));
  const int x0 = get_global_id(0) * QVRT_LANES, y = get_global_id(1);
  if (x0 >= size.x || y >= size.y) return;
  float4 p[QVRT_LANES];
  for (int i = 0; i < QVRT_LANES; ++i) p[i] = sampled_color(source, size, (int2)(min(x0 + i, size.x - 1), y));
  lanes_to_pixels(ca_reduction_run(pixels_to_lanes(p), maps, (int2)(map_w, map_h), size, positions, x0, y), p);
  for (int i = 0; i < QVRT_LANES && x0 + i < size.x; ++i) write_image(destination, p[i], (int2)(x0 + i, y));
}
