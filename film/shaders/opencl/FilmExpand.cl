// Expand: black and white points stretched to 0 and 1, blended back by a mode and an impact;
// alpha kept.

QVRT_FUNC float4 film_expand_color(float4 c, float black_point, float white_point, float impact,
                                   QVRT_BlendingMode mode) {
  // Equal points make a threshold at the black point instead of dividing by zero.
  float range = white_point - black_point;
  if (fabs(range) < 1e-6f) range = 1e-6f;
  const float4 stretched = clamp((c - black_point) / range, 0.0f, 1.0f);
  return (float4)(blend(c, stretched, mode, impact).xyz, c.w);
}

__kernel void kernel_film_expand(__read_only image2d_t source, __write_only image2d_t destination, float black_point,
                                 float white_point, float impact, QVRT_BlendingMode mode) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  write_image(destination, film_expand_color(sampled_color(source, t.size, t.gid), black_point, white_point, impact, mode),
              t.gid);
}
