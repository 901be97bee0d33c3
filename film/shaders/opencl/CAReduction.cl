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
// L*a*b* for the chroma average and the blur's input (curved forward when folded), from a tile
// of the source per group (tile_w 0: no tile).
__kernel void kernel_ca_input(__read_only image2d_t source, __local float4* tile, int tile_w, int tile_h,
                              __global const float* positions, __global float4* working, __global float4* lab,
                              __global float4* blur_input, int w, int h, int folded, QVRT_LANE_CURVES, int round) {
  const int2 size = (int2)(w, h), source_size = image_size(source);
  const QVRT_Tile t = load_tile(source, tile, tile_origin(source_size, size, 1), tile_w, tile_h);
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= w || gid.y >= h) return;
  const long i = (long)gid.y * w + gid.x;
  const float4 c = ca_value(tex2D_bilinear_tiled(source, t, positions[gid.x], positions[w + gid.y]), round);
  working[i] = c;
  lab[i] = morph_lab4(c);
  blur_input[i] = folded != 0 ? lanes_forward(c, QVRT_LANE_CURVE_NAMES) : c;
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

// The row passes of four texels: the path dilated (window 1) and the chroma averaged over
// 2 size + 1 texels, each kept as the row pass of the line kernels keeps it.
__kernel void kernel_ca_rows(__global const float4* path, __global const float4* lab, __global float4* path_rows,
                             __global float4* average_rows, int w, int h, int size) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  __global const float4* path_row = path + (long)y * w;
  __global const float4* lab_row = lab + (long)y * w;
  for (int x = x0; x < min(x0 + QVRT_TEXELS, w); ++x) {
    const long i = (long)y * w + x;
    path_rows[i] = half_rounded(morph_window(path_row, 1, w, x, 1, 0));
    const float4 average = morph_result(2, morph_window(lab_row, 1, w, x, size, 2), lab_row[x], size);
    average_rows[i] = morph_lab4(half_rounded(average));
  }
}

// The column passes of four texels into the maps of the final pass: the chroma-averaged copy
// in red, green and blue, and the weighted sum of the dilated path's channels.
__kernel void kernel_ca_columns(__global const float4* path_rows, __global const float4* average_rows,
                                __global float4* maps, int w, int h, int size, int round) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  for (int x = x0; x < min(x0 + QVRT_TEXELS, w); ++x) {
    const float4 dilated = ca_value(morph_window(path_rows + x, w, h, y, 1, 0), round);
    __global const float4* column = average_rows + x;
    const float4 average =
        ca_value(morph_result(2, morph_window(column, w, h, y, size, 2), column[(long)y * w], size), round);
    maps[(long)y * w + x] = (float4)(average.xyz, dot(dilated.xyz, (float3)(1.1f, 0.8f, 1.1f)));
  }
}

// L*a*b* of four colours, a vector per channel, and back (clamped to 0 to 1).
QVRT_FUNC QVRT_Rgb4 ca_rgb2lab4(QVRT_Rgb4 c) {
  const float4 r = srgb_encoded_to_linear(c.x), g = srgb_encoded_to_linear(c.y), b = srgb_encoded_to_linear(c.z);
  const float4 fx = cielab_f((41.24f * r + 35.76f * g + 18.05f * b) / kIMP_Cielab_X);
  const float4 fy = cielab_f((21.26f * r + 71.52f * g + 7.22f * b) / kIMP_Cielab_Y);
  const float4 fz = cielab_f((1.93f * r + 11.92f * g + 95.05f * b) / kIMP_Cielab_Z);
  QVRT_Rgb4 lab;
  lab.x = 116.0f * fy - 16.0f;
  lab.y = 500.0f * (fx - fy);
  lab.z = 200.0f * (fy - fz);
  return lab;
}
QVRT_FUNC QVRT_Rgb4 ca_lab2rgb4(QVRT_Rgb4 lab) {
  const float4 fy = (lab.x + 16.0f) / 116.0f;
  const float4 x = kIMP_Cielab_X * cielab_f_inverse(lab.y / 500.0f + fy) / 100.0f;
  const float4 y = kIMP_Cielab_Y * cielab_f_inverse(fy) / 100.0f;
  const float4 z = kIMP_Cielab_Z * cielab_f_inverse(fy - lab.z / 200.0f) / 100.0f;
  QVRT_Rgb4 c;
  c.x = clamp(linear_to_srgb_encoded(3.2406f * x - 1.5372f * y - 0.4986f * z), 0.0f, 1.0f);
  c.y = clamp(linear_to_srgb_encoded(-0.9689f * x + 1.8758f * y + 0.0415f * z), 0.0f, 1.0f);
  c.z = clamp(linear_to_srgb_encoded(0.0557f * x - 0.2040f * y + 1.0570f * z), 0.0f, 1.0f);
  return c;
}

// The final chroma mix of four pixels of a row: the maps (map_w x map_h) read by the
// sampled_color rule (bilinear at `positions`, the frame's columns then rows); the average's
// L*a*b* only where some pixel's mask is set.
__kernel void kernel_ca_reduction_quads(__read_only image2d_t source, __write_only image2d_t destination,
                                        __global const float4* maps, int map_w, int map_h,
                                        __global const float* positions) {
  const int2 size = (int2)(get_image_width(destination), get_image_height(destination));
  const int x0 = get_global_id(0) * 4, y = get_global_id(1);
  if (x0 >= size.x || y >= size.y) return;
  const int n = min(size.x - x0, 4);
  float4 s[4], m[4];
  for (int i = 0; i < 4; ++i) {
    const int2 gid = (int2)(x0 + min(i, n - 1), y);
    s[i] = sampled_color(source, size, gid);
    m[i] = map_w == size.x && map_h == size.y
               ? maps[(long)y * map_w + gid.x]
               : channel_bilinear(maps, (int2)(map_w, map_h), positions[gid.x], positions[size.x + y]);
  }
  const float4 weight = smoothstep(0.5f, 1.0f, (float4)(m[0].w, m[1].w, m[2].w, m[3].w));
  QVRT_Rgb4 lab = ca_rgb2lab4(rgb4_of(s[0], s[1], s[2], s[3]));
  if (any(weight > 0.0f)) {
    const QVRT_Rgb4 average = ca_rgb2lab4(rgb4_of(m[0], m[1], m[2], m[3]));
    lab.y = mix(lab.y, average.y, weight);
    lab.z = mix(lab.z, average.z, weight);
  }
  const QVRT_Rgb4 out = ca_lab2rgb4(lab);
  for (int i = 0; i < n; ++i) write_image(destination, rgb4_pixel(out, i, s[i].w), (int2)(x0 + i, y));
}
