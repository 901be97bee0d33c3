// Film grain: gradient noise on a texture at film-canvas resolution (the generator), box-filtered
// back to the frame and laid over it by tone (the resampler). Each work item takes a run of
// eight texels (shared/FilmGrain.h).

// Grain texels: two noise layers mixed by the frame's luma, green and blue partly their own, at
// a place turned about the centre by a random angle per texel when clustered.
__kernel void kernel_film_grain_generator(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                          uint is_clustered, float cluster_size, float scale, uint colored,
                                          float color, float rotation, float timer) {
  const Texel2d t = grain_run_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const float8 point_lum = run_luma(read_color_run(inTexture, t));
  const float width = (float)t.size.x * scale, height = (float)t.size.y * scale;
  const float8 px = grain_run_x(t.gid.x) / width, py = (float8)((float)t.gid.y / height);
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
  write_color_run(outTexture, t, grain);
}

// Each frame pixel takes the mean of the 3 x 3 grain texels around its place in the grain
// texture (zoomed by scale), masked by the visible frame, and overlays it by tone.
__kernel void kernel_film_grain_resampler(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                          __read_only image2d_t grainTexture, float scale, float amount,
                                          float shadows, float midtones, float highlights,
                                          __read_only image2d_t overscan_mask) {
  const Texel2d t = grain_run_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const ColorRun c = read_color_run(inTexture, t);
  const float2 reach = convert_float2(image_size(grainTexture)) / scale;
  const bool masked = has_overscan_mask(overscan_mask);
  float r[GRAIN_RUN], g[GRAIN_RUN], b[GRAIN_RUN], weight[GRAIN_RUN];
  for (int i = 0; i < GRAIN_RUN; ++i) {
    const int2 gid = grain_run_texel(t, i);
    const int2 q = convert_int2(get_texel_coords(make_texel2d(gid, t.size)) * reach);
    float3 sum = (float3)(0.0f);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) sum += read_image(grainTexture, q + (int2)(dx, dy)).xyz;
    sum /= 9.0f;
    // Outside the visible frame the grain is 0 and the highlight overlay fades with the mask.
    weight[i] = 1.0f;
    if (masked) {
      const float3 mk = sampled_color(overscan_mask, t.size, gid).xyz;
      sum *= mk;
      weight[i] = mk.x * kIMP_Y_YUV_factor.x + mk.y * kIMP_Y_YUV_factor.y + mk.z * kIMP_Y_YUV_factor.z;
    }
    r[i] = sum.x;
    g[i] = sum.y;
    b[i] = sum.z;
  }
  ColorRun grain;
  grain.r = vload8(0, r);
  grain.g = vload8(0, g);
  grain.b = vload8(0, b);
  grain.a = (float8)(1.0f);
  write_color_run(outTexture, t, grain_tone_overlay(c, grain, amount, shadows, midtones, highlights, vload8(0, weight)));
}
