#ifndef LUMIDREX_SHADERS_SHARED_FILM_GRAIN_H
#define LUMIDREX_SHADERS_SHARED_FILM_GRAIN_H
// Runs of texels and the tone-weighted grain overlay of the film grain and the scan grain; the
// film grain's texels and its last step.
//
// Each work item of a grain kernel takes a run of eight texels along a row, so that its
// arithmetic runs on float8 (GrainUtils.h): one work item per run, the grid ceil(width / 8)
// by height.
#ifdef __OPENCL_VERSION__

#define GRAIN_RUN 8

// The run of a work item: gid its first texel, size the image's.
QVRT_FUNC Texel2d grain_run_of(__write_only image2d_t destination) {
  return make_texel2d((int2)(get_global_id(0) * GRAIN_RUN, get_global_id(1)),
                      (int2)(get_image_width(destination), get_image_height(destination)));
}

// The x of each texel of a run.
QVRT_FUNC float8 grain_run_x(int x0) { return (float8)(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f) + (float)x0; }

// The last texel of a row stands in for the texels of a run beyond it.
QVRT_FUNC int2 grain_run_texel(Texel2d t, int i) { return (int2)(min(t.gid.x + i, t.size.x - 1), t.gid.y); }

// A run of colours, one vector per channel.
typedef struct {
  float8 r, g, b, a;
} ColorRun;

// The run of GRAIN_RUN colours.
QVRT_FUNC ColorRun color_run_of(const float4* colors) {
  float r[GRAIN_RUN], g[GRAIN_RUN], b[GRAIN_RUN], a[GRAIN_RUN];
  for (int i = 0; i < GRAIN_RUN; ++i) {
    r[i] = colors[i].x;
    g[i] = colors[i].y;
    b[i] = colors[i].z;
    a[i] = colors[i].w;
  }
  ColorRun run;
  run.r = vload8(0, r);
  run.g = vload8(0, g);
  run.b = vload8(0, b);
  run.a = vload8(0, a);
  return run;
}

// The run's colours of an image by the sampled_color rule.
QVRT_FUNC ColorRun read_color_run(__read_only image2d_t image, Texel2d t) {
  float4 colors[GRAIN_RUN];
  for (int i = 0; i < GRAIN_RUN; ++i) colors[i] = sampled_color(image, t.size, grain_run_texel(t, i));
  return color_run_of(colors);
}

QVRT_FUNC float8 run_luma(ColorRun c) {
  return c.r * kIMP_Y_YUV_factor.x + c.g * kIMP_Y_YUV_factor.y + c.b * kIMP_Y_YUV_factor.z;
}

// Writes the texels of the run that lie inside the image.
QVRT_FUNC void write_color_run(__write_only image2d_t image, Texel2d t, ColorRun c) {
  float r[GRAIN_RUN], g[GRAIN_RUN], b[GRAIN_RUN], a[GRAIN_RUN];
  vstore8(c.r, 0, r);
  vstore8(c.g, 0, g);
  vstore8(c.b, 0, b);
  vstore8(c.a, 0, a);
  for (int i = 0; i < GRAIN_RUN && t.gid.x + i < t.size.x; ++i)
    write_image(image, (float4)(r[i], g[i], b[i], a[i]), (int2)(t.gid.x + i, t.gid.y));
}

// One channel of the three tone overlays of grain (neutral 0.5), with their weights.
QVRT_FUNC float8 grain_overlay_channel(float8 c, float8 grain, float8 w_s, float8 w_m, float8 w_h) {
  // c^0.8; below 0 the power is undefined and the clamped overlay gives 0 either way.
  const float8 lifted = exp2(0.8f * log2(fmax(c, 0.0f)));
  float8 rgb = mix(c, blendOverlay(lifted, grain), w_s);
  rgb = mix(rgb, blendOverlay(rgb, grain), w_m);
  return mix(rgb, blendOverlay(rgb - 0.2f, grain), w_h);
}

// The grain laid over c in shadows (on c^0.8), midtones and highlights (on c - 0.2), in that
// order, each weighted by its strength, the amount and a Gaussian around its tone, the
// highlights also by highlight_weight; the mix factors may exceed 1. Then the overlaid colour
// at alpha 0.5 goes over c by the normal blend.
QVRT_FUNC ColorRun grain_tone_overlay(ColorRun c, ColorRun grain, float amount, float shadows, float midtones,
                                      float highlights, float8 highlight_weight) {
  const float8 luma = run_luma(c);
  const float8 w_s = shadows * amount * get_grain_opacity(luma, 0.0f) * 2.0f;
  const float8 w_m = midtones * amount * get_grain_opacity(luma, 0.5f);
  const float8 w_h = highlights * amount * get_grain_opacity(luma, 1.0f) * highlight_weight * 2.0f;
  const float8 r = grain_overlay_channel(c.r, grain.r, w_s, w_m, w_h);
  const float8 g = grain_overlay_channel(c.g, grain.g, w_s, w_m, w_h);
  const float8 b = grain_overlay_channel(c.b, grain.b, w_s, w_m, w_h);
  // blend(c, (rgb, 0.5), QVRT_Normal, (1, 1, 1, 0.5)) of the kernel library, on every lane.
  const float8 alpha = 0.5f + c.a * 0.5f;
  const float8 divisor = select((float8)(1.0f), alpha, alpha > 0.0f);
  ColorRun out;
  out.r = clamp((r * 0.5f + c.r * c.a * 0.5f) / divisor, 0.0f, 1.0f);
  out.g = clamp((g * 0.5f + c.g * c.a * 0.5f) / divisor, 0.0f, 1.0f);
  out.b = clamp((b * 0.5f + c.b * c.a * 0.5f) / divisor, 0.0f, 1.0f);
  out.a = clamp(alpha, 0.0f, 1.0f);
  return out;
}

// The grain texels of a run of the film grain's canvas (size texels) at x (one per lane) on row
// y, from the frame's luma there (point_lum): two noise layers mixed by the luma, green and blue
// partly their own, at a place turned about the centre by a random angle per texel when
// clustered; neutral grain is 0.5 and alpha 1.
//
// The places of the texels and of the resampler's boxes feed hashes: one rounding apart, the
// noise is another. They are computed in strict arithmetic, whatever the program's math options,
// in the forms that the generator and the resampler have always taken (x times a reciprocal
// where a reciprocal serves several quotients, a quotient elsewhere), so that every kernel that
// makes grain texels or finds boxes gets the same bits.
#pragma float_control(precise, on, push)
QVRT_FUNC ColorRun film_grain_run(float8 x, float y, int2 size, float8 point_lum, uint is_clustered,
                                  float cluster_size, float scale, uint colored, float color, float rotation,
                                  float timer) {
  const float width = (float)size.x * scale, height = (float)size.y * scale;
  const float8 px = x * (1.0f / width), py = (float8)(y / height);
  const float mx = width / cluster_size / scale, my = height / cluster_size / scale;
  const float unit = 1.0f / 256.0f / cluster_size;
  const float8 time = (float8)(timer), half_time = (float8)(timer / 2.0f);

  float8 ox = (float8)(1.425f * rotation * scale), oy = (float8)(3.892f * rotation * scale),
         oz = (float8)(5.835f * rotation * scale);
  // Clustered, the three angles are one (snoise's x, y and z are equal).
  if (is_clustered != 0) ox = oy = oz = snoise_x(timer, px, time, py, time) * rotation;
  float8 rx, ry;
  coord_rot_lanes(px, py, ox, width, height, &rx, &ry);
  const NoiseCell8 red = noise_cell(rx * mx, ry * my, time, unit);
  const float8 g1 = noise_layer(red, noise_layer_z(0.0f, unit), time, 0.0f);
  const float8 g2 = noise_layer(noise_cell(rx * mx, ry * my, half_time, unit), noise_layer_z(1.0f, unit), half_time, 0.0f);
  ColorRun grain;
  grain.r = grain.g = grain.b = mix(g1, g2, point_lum);
  if (colored != 0) {
    NoiseCell8 cell_g = red, cell_b = red;
    if (is_clustered == 0) {
      coord_rot_lanes(px, py, oy, width, height, &rx, &ry);
      cell_g = noise_cell(rx * mx, ry * my, time, unit);
      coord_rot_lanes(px, py, oz, width, height, &rx, &ry);
      cell_b = noise_cell(rx * mx, ry * my, time, unit);
    }
    grain.g = mix(grain.r, noise_layer(cell_g, noise_layer_z(1.0f, unit), time, 0.0f), color);
    grain.b = mix(grain.r, noise_layer(cell_b, noise_layer_z(2.0f, unit), time, 0.0f), color);
  }
  grain.r += 0.5f;
  grain.g += 0.5f;
  grain.b += 0.5f;
  grain.a = (float8)(1.0f);
  return grain;
}

// The zoom of the canvas (canvas texels over the resampler scale) along each axis.
QVRT_FUNC float2 film_grain_reach(int2 canvas, float scale) { return convert_float2(canvas) * (1.0f / scale); }

// The canvas line at the centre of the box of frame pixel x (of size along that axis).
QVRT_FUNC int film_grain_box_centre(int x, int size, float reach) {
  return convert_int((size > 1 ? (float)x * (1.0f / (float)(size - 1)) : 0.0f) * reach);
}

// A colour's luma, in the one form of every grain kernel.
QVRT_FUNC float film_grain_luma(float4 c) {
  return c.x * kIMP_Y_YUV_factor.x + c.y * kIMP_Y_YUV_factor.y + c.z * kIMP_Y_YUV_factor.z;
}

// The place in the frame (last its last texel) of canvas line c of a canvas of size lines,
// shifted as sampled_color samples, for a line and for a run of lines.
QVRT_FUNC float film_grain_frame_place(int c, int size, int last) {
  return (size > 1 ? (float)c / (float)(size - 1) : 0.0f) * (float)last - QVRT_SAMPLE_SHIFT;
}
QVRT_FUNC float8 film_grain_frame_places(int8 c, int size, int last) {
  return (size > 1 ? convert_float8(c) / (float)(size - 1) : (float8)(0.0f)) * (float)last - QVRT_SAMPLE_SHIFT;
}
// a + (b - a) t: one step of the bilinear luma.
QVRT_FUNC float8 film_grain_lerp(float8 a, float8 b, float8 t) { return a + (b - a) * t; }

// The frame's lumas at a run of canvas texels (columns x, one per lane, all on row y): the frame
// (frame texels) resampled to the canvas (canvas texels) by the sampled_color rule, the texel
// itself when the sizes match, else bilinear at the shifted place, interpolating the texels'
// lumas.
QVRT_FUNC float8 film_grain_image_lumas(__read_only image2d_t source, int2 frame, int2 canvas, int8 x, int y) {
  float a[GRAIN_RUN], b[GRAIN_RUN], c[GRAIN_RUN], d[GRAIN_RUN];
  int column[GRAIN_RUN], next[GRAIN_RUN];
  const int last_x = frame.x - 1, last_y = frame.y - 1;
  if (frame.x == canvas.x && frame.y == canvas.y) {
    vstore8(clamp(x, 0, last_x), 0, column);
    const int row = clamp(y, 0, last_y);
    for (int i = 0; i < GRAIN_RUN; ++i) a[i] = film_grain_luma(read_image(source, (int2)(column[i], row)));
    return vload8(0, a);
  }
  const float place_y = film_grain_frame_place(y, canvas.y, last_y);
  const float8 place_x = film_grain_frame_places(x, canvas.x, last_x);
  const float v = floor(place_y), py = place_y - v;
  const float8 u = floor(place_x), px = place_x - u;
  const int8 left = convert_int8(u);
  vstore8(clamp(left, 0, last_x), 0, column);
  vstore8(clamp(left + 1, 0, last_x), 0, next);
  const int top_row = clamp((int)v, 0, last_y), bottom_row = clamp((int)v + 1, 0, last_y);
  for (int i = 0; i < GRAIN_RUN; ++i) {
    a[i] = film_grain_luma(read_image(source, (int2)(column[i], top_row)));
    b[i] = film_grain_luma(read_image(source, (int2)(next[i], top_row)));
    c[i] = film_grain_luma(read_image(source, (int2)(column[i], bottom_row)));
    d[i] = film_grain_luma(read_image(source, (int2)(next[i], bottom_row)));
  }
  const float8 la = vload8(0, a), lb = vload8(0, b), lc = vload8(0, c), ld = vload8(0, d);
  return film_grain_lerp(film_grain_lerp(la, lb, px), film_grain_lerp(lc, ld, px), (float8)(py));
}

// The same lumas from a buffer of the frame's lumas, in two steps, so that a tile interpolates
// along each frame row once for all the canvas rows that read it: the same bits, the same
// operations. First the frame row above canvas row y (unclamped, the floor of its place) and y's
// weight between it and the next.
QVRT_FUNC int film_grain_frame_row(int y, int canvas, int frame, float* weight) {
  const float place = film_grain_frame_place(y, canvas, frame - 1);
  const float v = floor(place);
  *weight = place - v;
  return (int)v;
}
// Then along a frame row (clamped): the lumas at canvas columns x, interpolated across; with the
// frame the canvas's size, the row's lumas at x themselves. Canvas row y's lumas are then
// film_grain_lerp of its two rows' by its weight (or its one row's, at the same size).
QVRT_FUNC float8 film_grain_row_lumas(__global const float* lumas, int2 frame, int2 canvas, int8 x, int row) {
  float a[GRAIN_RUN], b[GRAIN_RUN];
  int column[GRAIN_RUN], next[GRAIN_RUN];
  const int last_x = frame.x - 1;
  __global const float* line = lumas + (long)clamp(row, 0, frame.y - 1) * frame.x;
  if (frame.x == canvas.x && frame.y == canvas.y) {
    vstore8(clamp(x, 0, last_x), 0, column);
    for (int i = 0; i < GRAIN_RUN; ++i) a[i] = line[column[i]];
    return vload8(0, a);
  }
  const float8 place_x = film_grain_frame_places(x, canvas.x, last_x);
  const float8 u = floor(place_x), px = place_x - u;
  const int8 left = convert_int8(u);
  vstore8(clamp(left, 0, last_x), 0, column);
  vstore8(clamp(left + 1, 0, last_x), 0, next);
  for (int i = 0; i < GRAIN_RUN; ++i) {
    a[i] = line[column[i]];
    b[i] = line[next[i]];
  }
  return film_grain_lerp(vload8(0, a), vload8(0, b), px);
}
#pragma float_control(pop)

// Each value rounded to the nearest half-precision value (ties to even, as a write to a half
// float image rounds), as a float.
QVRT_FUNC float8 half_rounded(float8 f) {
  const uint8 x = as_uint8(f), a = x & 0x7fffffffu;
  // Normal halves: 13 mantissa bits fewer; the carry may raise the exponent.
  const uint8 normal = (a + 0xfffu + ((a >> 13) & 1u)) & 0xffffe000u;
  // Below 2^-14 the halves are multiples of 2^-24.
  const float8 small = rint(fabs(f) * 16777216.0f) * 5.9604644775390625e-8f;
  float8 m = select(as_float8(normal), small, a < 0x38800000u);
  m = select(m, (float8)(INFINITY), a >= 0x477ff000u);
  m = select(m, fabs(f), a > 0x7f800000u);
  return as_float8(as_uint8(m) | (x & 0x80000000u));
}

// The film grain's last step for a run of frame pixels c with their grain box means (r, g, b):
// outside the visible frame the grain is 0 and the highlight overlay fades with the mask; the
// grain laid over c by tone, written.
QVRT_FUNC void write_film_grain_run(__write_only image2d_t outTexture, Texel2d t, ColorRun c, float* r, float* g,
                                    float* b, __read_only image2d_t overscan_mask, float amount, float shadows,
                                    float midtones, float highlights) {
  const bool masked = has_overscan_mask(overscan_mask);
  float weight[GRAIN_RUN];
  for (int i = 0; i < GRAIN_RUN; ++i) {
    weight[i] = 1.0f;
    if (masked) {
      const float3 mk = sampled_color(overscan_mask, t.size, grain_run_texel(t, i)).xyz;
      r[i] *= mk.x;
      g[i] *= mk.y;
      b[i] *= mk.z;
      weight[i] = mk.x * kIMP_Y_YUV_factor.x + mk.y * kIMP_Y_YUV_factor.y + mk.z * kIMP_Y_YUV_factor.z;
    }
  }
  ColorRun grain;
  grain.r = vload8(0, r);
  grain.g = vload8(0, g);
  grain.b = vload8(0, b);
  grain.a = (float8)(1.0f);
  write_color_run(outTexture, t, grain_tone_overlay(c, grain, amount, shadows, midtones, highlights, vload8(0, weight)));
}

#endif
#endif
