// Source boost: a contrast S-curve around a movable midpoint, a saturation S-curve on the
// chroma, and the exposure compensation in stops. The curves act on vectors (one call per
// colour or chroma channel) and take their normalising span, which depends on the strength
// alone, computed once.

// Normalised sigmoid of strength k: -1, 0 and 1 map to themselves; span = boost_span(k).
// The inverse exists for |x| < 1 / span. Beyond, the logistic value it inverts is held just
// inside (0, 1), so the curve stays at its limit (+-16.6 / k, which the luma clamp takes to
// 1 or 0) rather than taking the log of a negative number.
QVRT_FUNC float boost_span(float k) { return 2.0f / (1.0f + exp(-k)) - 1.0f; }
#define QVRT_BOOST_EDGE 5.9604645e-8f  // 2^-24: 1 - QVRT_BOOST_EDGE is the float below 1
#define QVRT_BOOST_CURVES(T)                                                                       \
  QVRT_FUNC T boost_sigmoid(T x, float k, float span) { return (2.0f / (1.0f + lane_exp(-x * k)) - 1.0f) / span; } \
  QVRT_FUNC T boost_sigmoid_inverse(T x, float k, float span) {                                   \
    const T p = clamp((x * span) / 2.0f + 0.5f, QVRT_BOOST_EDGE, 1.0f - QVRT_BOOST_EDGE);         \
    return -log(1.0f / p - 1.0f) / k;                                                             \
  }
QVRT_BOOST_CURVES(float)
QVRT_BOOST_CURVES(float3)
QVRT_BOOST_CURVES(Lanes)
#undef QVRT_BOOST_CURVES
#undef QVRT_BOOST_EDGE

// Luma curves around the midpoint 0.5 + base_line, channel by channel; unchanged below a strength
// of 0.0001. Chroma curves, one chroma channel. Each for a pixel and for a run (lanes.h).
#define QVRT_BOOST_CHANNELS(T, U)                                                              \
  QVRT_FUNC T boost_luma(T x, float base_line, float k) {                                      \
    if (fabs(k) < 0.0001f) return x;                                                           \
    const float m = 0.5f + base_line;                                                          \
    return boost_sigmoid(x - m, k, boost_span(k)) + m;                                         \
  }                                                                                            \
  QVRT_FUNC T un_boost_luma(T x, float base_line, float k) {                                   \
    if (fabs(k) < 0.0001f) return x;                                                           \
    const float m = 0.5f + base_line;                                                          \
    return boost_sigmoid_inverse(x - m, k, boost_span(k)) + m;                                 \
  }                                                                                            \
  QVRT_FUNC U boost_color(U x, float k) {                                                      \
    return fabs(k) < 0.0001f ? x : boost_sigmoid(2.0f * x, k, boost_span(k)) / 2.0f;           \
  }                                                                                            \
  QVRT_FUNC U un_boost_color(U x, float k) {                                                   \
    return fabs(k) < 0.0001f ? x : boost_sigmoid_inverse(x, k, boost_span(k));                 \
  }
QVRT_BOOST_CHANNELS(float3, float)
QVRT_BOOST_CHANNELS(Lanes, Lanes)
#undef QVRT_BOOST_CHANNELS

QVRT_FUNC Lanes3 boost_luma(Lanes3 x, float base_line, float k) {
  return color3(boost_luma(x.x, base_line, k), boost_luma(x.y, base_line, k), boost_luma(x.z, base_line, k));
}
QVRT_FUNC Lanes3 un_boost_luma(Lanes3 x, float base_line, float k) {
  return color3(un_boost_luma(x.x, base_line, k), un_boost_luma(x.y, base_line, k), un_boost_luma(x.z, base_line, k));
}

#define QVRT_SOURCE_BOOST(V, C3, C4)                                                                     \
  QVRT_FUNC C3 developer_boost(C3 c, float gain, float base_line_in, float gain_color, float color_boost) { \
    const float sg = 5.0f * gain;                                                                        \
    const float base_line = -base_line_in;                                                               \
    C3 o = c;                                                                                            \
    c = sg >= 0.0f ? boost_luma(c, base_line, sg) : un_boost_luma(c, base_line, -sg);                    \
    c = clamp(c, 0.0f, 1.0f);                                                                            \
    /* The unboosted colour with the boosted luma, then towards the per-channel curve. */               \
    o = blend(o, c, QVRT_Luminosity, 1.0f);                                                              \
    c = mix(o, c, gain_color);                                                                           \
                                                                                                         \
    const V y = dot(c, (float3)(0.299f, 0.587f, 0.114f));                                               \
    V u = dot(c, (float3)(-0.14713f, -0.28886f, 0.436f));                                               \
    V v = dot(c, (float3)(0.615f, -0.51499f, -0.10001f));                                               \
    const float cb = 5.0f * color_boost + 0.00001f;                                                      \
    u = cb >= 0.0f ? boost_color(u, cb) : un_boost_color(u, -cb);                                        \
    v = cb >= 0.0f ? boost_color(v, cb) : un_boost_color(v, -cb);                                        \
    return color3(y + 1.13983f * v, y - 0.39465f * u - 0.58060f * v, y + 2.03211f * u);                  \
  }                                                                                                      \
                                                                                                         \
  QVRT_FUNC C4 source_boost_color(C4 c, float exposure, float gain, float base_line_in, float gain_color, \
                                  float color_boost, uint developer_enabled) {                           \
    C3 rgb = rgb_of(c);                                                                                  \
    if (developer_enabled != 0) rgb = developer_boost(rgb, gain, base_line_in, gain_color, color_boost); \
    return with_alpha(clamp(scale(rgb, exp2(exposure)), 0.0f, 1.0f), c.w);                               \
  }
QVRT_PIXEL_AND_LANES(QVRT_SOURCE_BOOST)
#undef QVRT_SOURCE_BOOST

__kernel void kernel_lumidrex_source_boost(__read_only image2d_t source, __write_only image2d_t destination,
                                           float exposure, float gain, float base_line_in, float gain_color,
                                           float color_boost, uint developer_enabled) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination,
              source_boost_color(c, exposure, gain, base_line_in, gain_color, color_boost, developer_enabled), t.gid);
}
