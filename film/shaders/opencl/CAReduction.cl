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
QVRT_FUNC float16 ca_value16(float16 v, int round) { return round != 0 ? half_rounded(v) : v; }

// Quarter g of sixteen values: the lanes of four texels from texel 4 g on.
QVRT_FUNC float4 ca_quarter(float16 v, int g) {
  switch (g) {
    case 0: return v.s0123;
    case 1: return v.s4567;
    case 2: return v.s89ab;
    default: return v.scdef;
  }
}
// Channel k (0 to 3) of sixteen texels given as four groups of four.
QVRT_FUNC float16 ca_channel(const float16* t, int k) {
  switch (k) {
    case 0: return (float16)(t[0].s048c, t[1].s048c, t[2].s048c, t[3].s048c);
    case 1: return (float16)(t[0].s159d, t[1].s159d, t[2].s159d, t[3].s159d);
    case 2: return (float16)(t[0].s26ae, t[1].s26ae, t[2].s26ae, t[3].s26ae);
    default: return (float16)(t[0].s37bf, t[1].s37bf, t[2].s37bf, t[3].s37bf);
  }
}

// Sixteen colours (a vector per channel) as L*a*b* texels of a row of w from x0 on.
QVRT_FUNC void store_lab16(__global float4* row, int w, int x0, float16 c0, float16 c1, float16 c2, float16 alpha) {
  rgb4_to_xyz(&c0, &c1, &c2);
  xyz4_to_lab(&c0, &c1, &c2);
  for (int g = 0; g < 4 && x0 + g * QVRT_TEXELS < w; ++g) {
    const int xg = x0 + g * QVRT_TEXELS;
    store_texels_n(row + xg, channels16(ca_quarter(c0, g), ca_quarter(c1, g), ca_quarter(c2, g), ca_quarter(alpha, g)),
                   min(w - xg, QVRT_TEXELS));
  }
}

// Two rows of the source read in runs for the bilinear filter (as tex2D_bilinear, edges
// clamped): neighbouring texels of the working copy share source texels, each read once.
typedef struct {
  int width, row0, row1;
  float fy;
  int column;  // the last column read, -1 before any
  float4 top, bottom;
} CA_SourceRows;

QVRT_FUNC CA_SourceRows ca_source_rows(__read_only image2d_t image, float y) {
  CA_SourceRows r;
  r.width = get_image_width(image);
  const int height = get_image_height(image);
  y -= QVRT_SAMPLE_SHIFT;
  const float v = floor(y);
  r.fy = y - v;
  r.row0 = clamp((int)v, 0, height - 1);
  r.row1 = clamp((int)v + 1, 0, height - 1);
  r.column = -1;
  return r;
}

// Column u (clamped) of both rows: top in *a, bottom in *c.
QVRT_FUNC void ca_source_column(__read_only image2d_t image, CA_SourceRows* r, int u, float4* a, float4* c) {
  u = clamp(u, 0, r->width - 1);
  if (u != r->column) {
    r->column = u;
    r->top = read_image(image, (int2)(u, r->row0));
    r->bottom = read_image(image, (int2)(u, r->row1));
  }
  *a = r->top;
  *c = r->bottom;
}

QVRT_FUNC float4 ca_row_bilinear(__read_only image2d_t image, CA_SourceRows* r, float x) {
  x -= QVRT_SAMPLE_SHIFT;
  const float u = floor(x);
  const float px = x - u;
  float4 a, b, c, d;
  ca_source_column(image, r, (int)u, &a, &c);
  ca_source_column(image, r, (int)u + 1, &b, &d);
  return mix(mix(a, b, px), mix(c, d, px), r->fy);
}

// The working copy (bilinear at the source positions of its columns and rows, `positions`), its
// L*a*b* for the chroma average and the blur's input (curved forward when folded); sixteen
// texels of a row per item, four at a time but for the colour conversion.
__kernel void kernel_ca_input(__read_only image2d_t source, __global const float* positions, __global float4* working,
                              __global float4* lab, __global float4* blur_input, int w, int h, int folded,
                              QVRT_LANE_CURVES, int round) {
  const int x0 = get_global_id(0) * QVRT_LANES, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  CA_SourceRows rows = ca_source_rows(source, positions[w + y]);
  float16 c[4];
  for (int g = 0; g < 4; ++g) {
    // Past the row's end a group repeats the last texel and stores nothing.
    const int xg = min(x0 + g * QVRT_TEXELS, w - 1), n = min(w - xg, QVRT_TEXELS);
    float4 t[QVRT_TEXELS];
    for (int k = 0; k < QVRT_TEXELS; ++k) t[k] = ca_row_bilinear(source, &rows, positions[xg + min(k, n - 1)]);
    c[g] = texels16(t);
    if (round != 0) c[g] = half_rounded(c[g]);
    if (x0 + g * QVRT_TEXELS >= w) continue;
    const long i = (long)y * w + xg;
    store_texels_n(working + i, c[g], n);
    store_texels_n(blur_input + i, folded != 0 ? lanes_forward16(c[g], QVRT_LANE_CURVE_NAMES) : c[g], n);
  }
  store_lab16(lab + (long)y * w, w, x0, ca_channel(c, 0), ca_channel(c, 1), ca_channel(c, 2), ca_channel(c, 3));
}

// The fringe path of four texels of a row: the blur's column pass, the edge map's last pass
// (a bilinear resample to its own size: each texel at its own position) and the overlay.
__kernel void kernel_ca_path(QVRT_GAUSSIAN_RESULT, __global const float4* working, __global const float4* edges,
                             __global float4* path, int w, int h, float amount, float details, int round) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  int n;
  const float16 blurred = gaussian_result16(w, h, x0, y, QVRT_GAUSSIAN_RESULT_NAMES, &n);
  if (n == 0) return;
  const float py = (float)y - QVRT_SAMPLE_SHIFT, v = floor(py), fy = py - v;
  const long row0 = (long)clamp((int)v, 0, h - 1) * w, row1 = (long)clamp((int)v + 1, 0, h - 1) * w;
  float4 e[QVRT_TEXELS];
  for (int k = 0; k < QVRT_TEXELS; ++k) {
    const float px = (float)(x0 + min(k, n - 1)) - QVRT_SAMPLE_SHIFT, u = floor(px), fx = px - u;
    const int u0 = clamp((int)u, 0, w - 1), u1 = clamp((int)u + 1, 0, w - 1);
    e[k] = mix(mix(edges[row0 + u0], edges[row0 + u1], fx), mix(edges[row1 + u0], edges[row1 + u1], fx), fy);
  }
  const long i = (long)y * w + x0;
  float4 t[QVRT_TEXELS], b[QVRT_TEXELS];
  texels_of(load_texels_n(working + i, n), t);
  texels_of(ca_value16(blurred, round), b);
  for (int k = 0; k < QVRT_TEXELS; ++k)
    t[k] = ca_fringe_path(t[k], ca_value(e[k], round), b[k], amount, details);
  store_texels_n(path + i, ca_value16(texels16(t), round), n);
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

// The row passes of sixteen texels, four at a time but for the colour conversions: the path
// dilated (window 1) and the chroma averaged over 2 size + 1 texels, each kept as the row pass
// of the line kernels keeps it.
__kernel void kernel_ca_rows(__global const float4* path, __global const float4* lab, __global float4* path_rows,
                             __global float4* average_rows, int w, int h, int size) {
  const int x0 = get_global_id(0) * QVRT_LANES, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  float16 centre[4], sums[4];
  for (int g = 0; g < 4; ++g) {
    // Past the row's end a group repeats the last texel and stores nothing.
    const int xg = min(x0 + g * QVRT_TEXELS, w - 1), n = min(w - xg, QVRT_TEXELS);
    const long i = (long)y * w + xg;
    if (x0 + g * QVRT_TEXELS < w) {
      float16 dilated = (float16)(0.0f);
      for (int j = -1; j <= 1; ++j) {
        float4 v[QVRT_TEXELS];
        for (int k = 0; k < QVRT_TEXELS; ++k) v[k] = path[(long)y * w + clamp(xg + k + j, 0, w - 1)];
        dilated = fmax(dilated, texels16(v));
      }
      store_texels_n(path_rows + i, half_rounded(dilated), n);
    }
    sums[g] = ca_row_sums(lab + (long)y * w, w, xg, size) / (float)(2 * (long)size + 1);
    centre[g] = load_texels_n(lab + i, n);
  }
  // The averages as colours, rounded to half floats, and back to L*a*b*.
  float16 c0 = ca_channel(centre, 0), c1 = ca_channel(sums, 1), c2 = ca_channel(sums, 2);
  lab4_to_xyz(&c0, &c1, &c2);
  xyz4_to_rgb(&c0, &c1, &c2);
  c0 = half_rounded(c0);
  c1 = half_rounded(c1);
  c2 = half_rounded(c2);
  store_lab16(average_rows + (long)y * w, w, x0, c0, c1, c2, half_rounded(ca_channel(centre, 3)));
}

// The column passes of sixteen texels into the maps of the final mix: the chroma-averaged copy
// in red, green and blue, and the weighted sum of the dilated path's channels.
__kernel void kernel_ca_columns(__global const float4* path_rows, __global const float4* average_rows,
                                __global float4* maps, int w, int h, int size, int round) {
  const int x0 = get_global_id(0) * QVRT_LANES, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  float16 centre[4], sums[4], dilated[4];
  for (int g = 0; g < 4; ++g) {
    const int xg = min(x0 + g * QVRT_TEXELS, w - 1), n = min(w - xg, QVRT_TEXELS);
    dilated[g] = (float16)(0.0f);
    for (int j = -1; j <= 1; ++j)
      dilated[g] = fmax(dilated[g], load_texels_n(path_rows + (long)clamp(y + j, 0, h - 1) * w + xg, n));
    sums[g] = ca_column_sums(average_rows, w, h, xg, y, n, size) / (float)(2 * (long)size + 1);
    centre[g] = load_texels_n(average_rows + (long)y * w + xg, n);
  }
  float16 c0 = ca_channel(centre, 0), c1 = ca_channel(sums, 1), c2 = ca_channel(sums, 2);
  lab4_to_xyz(&c0, &c1, &c2);
  xyz4_to_rgb(&c0, &c1, &c2);
  if (round != 0) {
    c0 = half_rounded(c0);
    c1 = half_rounded(c1);
    c2 = half_rounded(c2);
  }
  for (int g = 0; g < 4 && x0 + g * QVRT_TEXELS < w; ++g) {
    const int xg = x0 + g * QVRT_TEXELS;
    const float16 d = round != 0 ? half_rounded(dilated[g]) : dilated[g];
    const float4 mask = 1.1f * d.s048c + 0.8f * d.s159d + 1.1f * d.s26ae;
    const float4 r = ca_quarter(c0, g), gr = ca_quarter(c1, g), b = ca_quarter(c2, g);
    store_texels_n(maps + (long)y * w + xg,
                   (float16)(r.s0, gr.s0, b.s0, mask.s0, r.s1, gr.s1, b.s1, mask.s1, r.s2, gr.s2, b.s2, mask.s2, r.s3,
                             gr.s3, b.s3, mask.s3),
                   min(w - xg, QVRT_TEXELS));
  }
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
