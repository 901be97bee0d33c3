#ifndef LUMIDREX_SHADERS_SHARED_FILM_GRAIN_H
#define LUMIDREX_SHADERS_SHARED_FILM_GRAIN_H
// Runs of texels and the tone-weighted grain overlay of the film grain and the scan grain.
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

// The run's colours of an image by the sampled_color rule.
QVRT_FUNC ColorRun read_color_run(__read_only image2d_t image, Texel2d t) {
  float r[GRAIN_RUN], g[GRAIN_RUN], b[GRAIN_RUN], a[GRAIN_RUN];
  for (int i = 0; i < GRAIN_RUN; ++i) {
    const float4 c = sampled_color(image, t.size, grain_run_texel(t, i));
    r[i] = c.x;
    g[i] = c.y;
    b[i] = c.z;
    a[i] = c.w;
  }
  ColorRun run;
  run.r = vload8(0, r);
  run.g = vload8(0, g);
  run.b = vload8(0, b);
  run.a = vload8(0, a);
  return run;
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

#endif
#endif
