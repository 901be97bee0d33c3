// Highlight compression: bright tones bend toward a white point, faded in by luma. Alpha 1.

// A channel bent toward the white point: c^(1 + e) for c >= 0, then divided by the white point.
// Negative channels have no real power; they compress to 0 as the clamp would take them. The
// power as exp2 and log2: pow's special cases cost several times more.
#define QVRT_COMPRESSION_CURVE(T)                                                                \
  QVRT_FUNC T film_compression_highlight(T c, float e, float wp) {                              \
    const T powered = e == 0.0f ? (T)(1.0f) : exp2(e * log2(fmax(c, 0.0f)));                    \
    return clamp(clamp(c * powered, 0.0f, 1.0f) / wp, 0.0f, 1.0f);                              \
  }
QVRT_COMPRESSION_CURVE(float3)
QVRT_COMPRESSION_CURVE(Lanes)
#undef QVRT_COMPRESSION_CURVE
QVRT_FUNC Lanes3 film_compression_highlight(Lanes3 c, float e, float wp) {
  return color3(film_compression_highlight(c.x, e, wp), film_compression_highlight(c.y, e, wp),
                film_compression_highlight(c.z, e, wp));
}

#define QVRT_FILM_COMPRESSION(V, C3, C4)                                                          \
  QVRT_FUNC C4 film_compression_color(C4 c, float highlights_tone, float highlights_threshold,   \
                                      float white_point, float preserve_saturation) {            \
    const C3 rgb = rgb_of(c);                                                                   \
    const V luma = dot(clamp(color3(1.0f - rgb.x, 1.0f - rgb.y, 1.0f - rgb.z), 0.0f, 1.0f), kIMP_Y_YUV_factor); \
    const V luma2 = dot(rgb, kIMP_Y_YUV_factor);                                                \
    const float th2 = highlights_threshold * highlights_threshold;                             \
    const V opacity =                                                                           \
        smoothstep(0.0f, 1.0f, get_split_compression(1.0f - 1.5f * luma * luma, 1.6f - th2, 0.4f + th2)); \
    const float wp = white_point == 0.0f ? 0.000001f : white_point;                             \
    const C3 h = film_compression_highlight(rgb, 3.5f * highlights_tone, wp);                   \
    /* The blends' amount is the luma held to [0, 1]: beyond 1 it would extrapolate past the    \
       target and turn highlights above 1 dark, even negative. */                               \
    const V amount = clamp(luma2, 0.0f, 1.0f);                                                  \
    const C4 a = blend(c, with_alpha(h, (V)(1.0f)), QVRT_Luminosity, amount);                   \
    const C4 b = blend(c, with_alpha(h, (V)(1.0f)), QVRT_Normal, amount);                       \
    return with_alpha(mix(rgb, rgb_of(mix(a, b, preserve_saturation)), clamp(opacity, 0.0f, 1.0f)), (V)(1.0f)); \
  }
QVRT_PIXEL_AND_LANES(QVRT_FILM_COMPRESSION)
#undef QVRT_FILM_COMPRESSION

__kernel void kernel_lumidrex_film_compression(__read_only image2d_t source, __write_only image2d_t destination,
                                               float highlights_tone, float highlights_threshold, float white_point,
                                               float preserve_saturation) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination,
              film_compression_color(c, highlights_tone, highlights_threshold, white_point, preserve_saturation), t.gid);
}
