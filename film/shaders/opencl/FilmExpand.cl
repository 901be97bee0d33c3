// Expand: black and white points stretched to 0 and 1, blended back by a mode and an impact;
// alpha kept.

// Equal points make a threshold at the black point instead of dividing by zero.
#define QVRT_FILM_EXPAND(V, C3, C4)                                                                  \
  QVRT_FUNC C4 film_expand_color(C4 c, float black_point, float white_point, float impact,          \
                                 QVRT_BlendingMode mode) {                                          \
    float range = white_point - black_point;                                                        \
    if (fabs(range) < 1e-6f) range = 1e-6f;                                                         \
    const C4 stretched = clamp(color4((c.x - black_point) / range, (c.y - black_point) / range,     \
                                      (c.z - black_point) / range, (c.w - black_point) / range),    \
                               0.0f, 1.0f);                                                         \
    return with_alpha(rgb_of(blend(c, stretched, mode, impact)), c.w);                              \
  }
QVRT_PIXEL_AND_LANES(QVRT_FILM_EXPAND)
#undef QVRT_FILM_EXPAND

__kernel void kernel_film_expand(__read_only image2d_t source, __write_only image2d_t destination, float black_point,
                                 float white_point, float impact, QVRT_BlendingMode mode) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  write_image(destination, film_expand_color(sampled_color(source, t.size, t.gid), black_point, white_point, impact, mode),
              t.gid);
}
