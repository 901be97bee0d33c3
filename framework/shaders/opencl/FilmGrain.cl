// Film grain: gradient noise on a texture at film-canvas resolution (the generator), box-filtered
// back to the frame and laid over it by tone (the resampler).

// One grain texel: two noise layers mixed by the frame's luma, green and blue partly their own,
// at a position turned about the centre by a random angle per texel when clustered.
__kernel void kernel_film_grain_generator(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                          uint is_clustered, float cluster_size, float scale, uint colored,
                                          float color, float rotation, float timer) {
  const Texel2d t = texel_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(inTexture, t.size, t.gid);
  const float point_lum = dot(c.xyz, kIMP_Y_YUV_factor);
  const float width = (float)t.size.x * scale, height = (float)t.size.y * scale;
  const float2 pos = convert_float2(t.gid) / (float2)(width, height);

  float3 offsets = (float3)(1.425f, 3.892f, 5.835f) * rotation * scale;
  if (is_clustered != 0) offsets = snoise(timer, (float4)(pos.x, timer, pos.y, timer)).xyz * rotation;
  const float2 m = (float2)(width / cluster_size / scale, height / cluster_size / scale);
  const float unit = 1.0f / 256.0f / cluster_size;

  const float2 pr = coord_rot(pos, offsets.x, width, height) * m;
  const float g1 = pnoise3D((float3)(pr, 0.0f), timer, unit);
  const float g2 = pnoise3D((float3)(pr, 1.0f), timer / 2.0f, unit);
  float3 grain = (float3)(mix(g1, g2, point_lum));
  if (colored != 0) {
    const float2 pg = coord_rot(pos, offsets.y, width, height) * m;
    const float2 pb = coord_rot(pos, offsets.z, width, height) * m;
    grain.y = mix(grain.x, pnoise3D((float3)(pg, 1.0f), timer, unit), color);
    grain.z = mix(grain.x, pnoise3D((float3)(pb, 2.0f), timer, unit), color);
  }
  write_image(outTexture, (float4)(grain + 0.5f, 1.0f), t.gid);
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
