// Film and print stock profiles: three exposures of a stock (3D LUTs) blended by the push/pull
// exposure, with optional input range compression and paper compensation. Alpha kept.

// Paper response compensation, per channel.
QVRT_FUNC float3 film_profile_paper(float3 r) {
  return ((1.004f * r - 1.52f) * r + 1.506f) * r - 0.0004737f;
}

// Expands the range the input compression narrowed, per channel.
QVRT_FUNC float3 film_profile_expand(float3 y) {
  return ((-0.4416f * y + 0.9426f) * y + 0.4978f) * y - 0.0003523f;
}

// Where the stock tables are read for a colour.
QVRT_FUNC float3 film_profile_lookup(float3 x, uint compression_enabled, float compression_impact) {
  return compression_enabled ? mix(x, 0.9f * x + 0.1f, compression_impact) : x;
}

// The colour from the stock tables' value r at film_profile_lookup(c).
QVRT_FUNC float4 film_profile_color(float4 c, float3 r, float opacity, uint compression_enabled,
                                    float compression_impact, uint compensate_paper) {
  if (compensate_paper) r = film_profile_paper(r);
  float3 y = mix(c.xyz, r, opacity);
  if (compensate_paper) y = clamp(y, 0.0f, 1.0f);
  if (compression_enabled) y = mix(y, film_profile_expand(y), compression_impact);
  return (float4)(y, c.w);
}

__kernel void kernel_lumidrex_film_profile(__read_only image2d_t source, __write_only image2d_t destination,
                                           __read_only image3d_t under, __read_only image3d_t normal,
                                           __read_only image3d_t over, float opacity, float iso_index,
                                           float mixing_opacity, uint compression_enabled, float compression_impact,
                                           uint compensate_paper) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);

  const float3 x = film_profile_lookup(c.xyz, compression_enabled, compression_impact);

  // Only the side the exposure leans to is read; at weight 0 the normal stock alone.
  const float k = 1.0f - mixing_opacity;
  float3 r = read_image(normal, x).xyz;
  if (k != 0.0f) {
    const float3 side = iso_index <= 0.0f ? read_image(under, x).xyz : read_image(over, x).xyz;
    r = mix(r, side, k);
  }
  write_image(destination,
              film_profile_color(c, r, opacity, compression_enabled, compression_impact, compensate_paper), t.gid);
}
