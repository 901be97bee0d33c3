// Film and print stock profiles: three exposures of a stock (3D LUTs) blended by the push/pull
// exposure, with optional input range compression and paper compensation. Alpha kept.

// Per channel, for a pixel and for a run (lanes.h): the paper response compensation; the
// expansion of the range the input compression narrowed; where the stock tables are read for a
// colour; the colour from the stock tables' value r at film_profile_lookup(x).
#define QVRT_FILM_PROFILE_CHANNELS(T)                                                             \
  QVRT_FUNC T film_profile_paper(T r) { return ((1.004f * r - 1.52f) * r + 1.506f) * r - 0.0004737f; } \
  QVRT_FUNC T film_profile_expand(T y) { return ((-0.4416f * y + 0.9426f) * y + 0.4978f) * y - 0.0003523f; } \
  QVRT_FUNC T film_profile_lookup(T x, uint compression_enabled, float compression_impact) {     \
    return compression_enabled ? mix(x, 0.9f * x + 0.1f, compression_impact) : x;                 \
  }                                                                                               \
  QVRT_FUNC T film_profile_channels(T x, T r, float opacity, uint compression_enabled, float compression_impact, \
                                    uint compensate_paper) {                                      \
    if (compensate_paper) r = film_profile_paper(r);                                              \
    T y = mix(x, r, opacity);                                                                     \
    if (compensate_paper) y = clamp(y, 0.0f, 1.0f);                                               \
    if (compression_enabled) y = mix(y, film_profile_expand(y), compression_impact);              \
    return y;                                                                                     \
  }
QVRT_FILM_PROFILE_CHANNELS(float3)
QVRT_FILM_PROFILE_CHANNELS(Lanes)
#undef QVRT_FILM_PROFILE_CHANNELS

QVRT_FUNC Lanes3 film_profile_lookup(Lanes3 x, uint compression_enabled, float compression_impact) {
  return color3(film_profile_lookup(x.x, compression_enabled, compression_impact),
                film_profile_lookup(x.y, compression_enabled, compression_impact),
                film_profile_lookup(x.z, compression_enabled, compression_impact));
}

// The colour c from the stock tables' value r at film_profile_lookup(c); alpha kept.
QVRT_FUNC float4 film_profile_color(float4 c, float3 r, float opacity, uint compression_enabled,
                                    float compression_impact, uint compensate_paper) {
  return (float4)(
      film_profile_channels(c.xyz, r, opacity, compression_enabled, compression_impact, compensate_paper), c.w);
}
QVRT_FUNC Lanes4 film_profile_color(Lanes4 c, Lanes3 r, float opacity, uint compression_enabled,
                                    float compression_impact, uint compensate_paper) {
  return color4(film_profile_channels(c.x, r.x, opacity, compression_enabled, compression_impact, compensate_paper),
                film_profile_channels(c.y, r.y, opacity, compression_enabled, compression_impact, compensate_paper),
                film_profile_channels(c.z, r.z, opacity, compression_enabled, compression_impact, compensate_paper),
                c.w);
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
