// Film grain: gradient noise on a texture at film-canvas resolution (the generator), box-filtered
// back to the frame and laid over it by tone (the resampler).

// One grain texel: two noise layers mixed by the frame's luma, green and blue partly their own,
// at a place turned about the centre by a random angle per texel when clustered. Scalar
// arithmetic throughout, which the CPU device vectorises across texels.
__kernel void kernel_film_grain_generator(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                          uint is_clustered, float cluster_size, float scale, uint colored,
                                          float color, float rotation, float timer) {
  const Texel2d t = texel_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(inTexture, t.size, t.gid);
  const float point_lum = c.x * kIMP_Y_YUV_factor.x + c.y * kIMP_Y_YUV_factor.y + c.z * kIMP_Y_YUV_factor.z;
  const float width = (float)t.size.x * scale, height = (float)t.size.y * scale;
  const float2 pos = (float2)((float)t.gid.x / width, (float)t.gid.y / height);
  const float mx = width / cluster_size / scale, my = height / cluster_size / scale;
  const float unit = 1.0f / 256.0f / cluster_size;

  // Clustered, the three angles are one (snoise's x, y and z are equal): one place serves all.
  float ox = 1.425f * rotation * scale, oy = 3.892f * rotation * scale, oz = 5.835f * rotation * scale;
  if (is_clustered != 0) ox = oy = oz = snoise(timer, (float4)(pos.x, timer, pos.y, timer)).x * rotation;
  const float2 r = coord_rot(pos, ox, width, height);
  const NoiseCell red = noise_cell(r.x * mx, r.y * my, timer, unit);
  const float g1 = noise_layer(red, noise_layer_z(0.0f, unit), timer, 0.0f);
  const float g2 = pnoise3D((float3)(r.x * mx, r.y * my, 1.0f), timer / 2.0f, unit);
  const float grain = mix(g1, g2, point_lum);
  float green = grain, blue = grain;
  if (colored != 0) {
    NoiseCell cell_g = red, cell_b = red;
    if (ox != oy) {
      const float2 g = coord_rot(pos, oy, width, height);
      cell_g = noise_cell(g.x * mx, g.y * my, timer, unit);
    }
    if (ox != oz) {
      const float2 b = coord_rot(pos, oz, width, height);
      cell_b = noise_cell(b.x * mx, b.y * my, timer, unit);
    }
    green = mix(grain, noise_layer(cell_g, noise_layer_z(1.0f, unit), timer, 0.0f), color);
    blue = mix(grain, noise_layer(cell_b, noise_layer_z(2.0f, unit), timer, 0.0f), color);
  }
  write_image(outTexture, (float4)(grain + 0.5f, green + 0.5f, blue + 0.5f, 1.0f), t.gid);
}

// Each frame pixel takes the mean of the 3 x 3 grain texels around its place in the grain
// texture (zoomed by scale), masked by the visible frame, and overlays it by tone.
__kernel void kernel_film_grain_resampler(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                          __read_only image2d_t grainTexture, float scale, float amount,
                                          float shadows, float midtones, float highlights,
                                          __read_only image2d_t overscan_mask) {
  const Texel2d t = texel_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(inTexture, t.size, t.gid);
  const float2 reach = convert_float2(image_size(grainTexture)) / scale;
  const int2 q = convert_int2(get_texel_coords(t) * reach);
  float3 grain = (float3)(0.0f);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) grain += read_image(grainTexture, q + (int2)(dx, dy)).xyz;
  grain /= 9.0f;

  // Outside the visible frame the grain is 0 and the highlight overlay fades with the mask.
  float highlight_weight = 1.0f;
  if (has_overscan_mask(overscan_mask)) {
    const float3 mk = sampled_color(overscan_mask, t.size, t.gid).xyz;
    grain *= mk;
    highlight_weight = dot(mk, kIMP_Y_YUV_factor);
  }
  write_image(outTexture, grain_tone_overlay(c, grain, amount, shadows, midtones, highlights, highlight_weight), t.gid);
}
