// Scan grain: gradient noise per frame pixel, sized against the frame, laid over it by tone.
// The rotation comes from a timer per pixel colour; `rotation` takes no part. Each work item
// takes a run of eight pixels (shared/FilmGrain.h).

__kernel void kernel_scan_grain(__read_only image2d_t inTexture, __write_only image2d_t outTexture, float scale,
                                float amount, float shadows, float midtones, float highlights, float cluster_size,
                                uint colored, float color, float rotation, float _timer) {
  const Texel2d t = grain_run_of(outTexture);
  if (!get_texel_boundary(t)) return;
  (void)rotation;
  const ColorRun c = read_color_run(inTexture, t);
  // snoise(_timer, c): x, y and z equal, w = 1.5 - 3 |x|.
  const float8 s = snoise_x(_timer, c.r, c.g, c.b, c.a);
  const float8 w = 1.5f - (fabs(s) + fabs(s) + fabs(s));
  const float8 timer = 0.01f * _timer + 0.99f * (s + s + s + w) / 4.0f;

  const float width = (float)t.size.x, height = (float)t.size.y;
  const float8 u = t.size.x > 1 ? grain_run_x(t.gid.x) / (width - 1.0f) : (float8)(0.0f);
  const float8 v = (float8)(texel_axis_coord(t.gid.y, t.size.y));
  const float mx = width / scale, my = height / scale;
  const float unit = cluster_size / 256.0f;

  float8 rx, ry;
  coord_rot_lanes(u, v, timer + 1.425f, width, height, &rx, &ry);
  ColorRun grain;
  grain.r = grain.g = grain.b = noise_layer(noise_cell(rx * mx, ry * my, timer, unit), noise_layer_z(0.0f, unit), timer, 0.0f);
  if (colored != 0) {
    coord_rot_lanes(u, v, timer + 3.892f, width, height, &rx, &ry);
    grain.g = mix(grain.r, noise_layer(noise_cell(rx * mx, ry * my, timer, unit), noise_layer_z(1.0f, unit), timer, 0.0f), color);
    coord_rot_lanes(u, v, timer + 5.835f, width, height, &rx, &ry);
    grain.b = mix(grain.r, noise_layer(noise_cell(rx * mx, ry * my, timer, unit), noise_layer_z(2.0f, unit), timer, 0.0f), color);
  }
  grain.r += 0.5f;
  grain.g += 0.5f;
  grain.b += 0.5f;
  ColorRun out = grain_tone_overlay(c, grain, amount, shadows, midtones, highlights, (float8)(1.0f));
  out.a = (float8)(1.0f);
  write_color_run(outTexture, t, out);
}
