// Converts between the Rec.709 and the sRGB encodings around the film profile. Alpha kept.

// x^e for x > 0; the callers take other branches for x <= 0. The curves per channel, for a pixel
// and for a run (lanes.h).
#define QVRT_FILM_NORMALIZE(T)                                                                    \
  QVRT_FUNC T film_normalize_power(T x, float e) { return exp2(e * log2(fmax(x, 1e-30f))); }      \
  QVRT_FUNC T film_normalize_channels(T v, uint direction) {                                      \
    if (direction) {                                                                              \
      /* Rec.709 encode, then sRGB decode. */                                                     \
      v = select(1.099f * film_normalize_power(v, 0.45f) - 0.099f, 4.5f * v, v < 0.018f);          \
      v = select(film_normalize_power((v + 0.055f) / 1.055f, 2.4f), v / 12.92f, v <= 0.04045f);    \
    } else {                                                                                      \
      /* Rec.709 decode, then sRGB encode. */                                                     \
      v = select(film_normalize_power((v + 0.099f) / 1.099f, 1.0f / 0.45f), v / 4.5f, v < 0.081f); \
      v = select(1.055f * film_normalize_power(v, 1.0f / 2.4f) - 0.055f, 12.92f * v, v <= 0.0031308f); \
    }                                                                                             \
    return v;                                                                                     \
  }
QVRT_FILM_NORMALIZE(float3)
QVRT_FILM_NORMALIZE(Lanes)
#undef QVRT_FILM_NORMALIZE

QVRT_FUNC float4 film_normalize_color(float4 c, uint direction) {
  return (float4)(film_normalize_channels(c.xyz, direction), c.w);
}
QVRT_FUNC Lanes4 film_normalize_color(Lanes4 c, uint direction) {
  return color4(film_normalize_channels(c.x, direction), film_normalize_channels(c.y, direction),
                film_normalize_channels(c.z, direction), c.w);
}

__kernel void kernel_lumidrex_clut_normalize(__read_only image2d_t source, __write_only image2d_t destination,
                                             uint direction) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  write_image(destination, film_normalize_color(sampled_color(source, t.size, t.gid), direction), t.gid);
}
