// White balance of the source by temperature and tint; alpha kept.

#define QVRT_WHITE_BALANCE(V, C3, C4)                                              \
  QVRT_FUNC C4 white_balance_color(C4 c, float temperature, float tint) {          \
    return with_alpha(source_white_balance(rgb_of(c), temperature, tint), c.w);    \
  }
QVRT_PIXEL_AND_LANES(QVRT_WHITE_BALANCE)
#undef QVRT_WHITE_BALANCE

__kernel void kernel_white_balance(__read_only image2d_t source, __write_only image2d_t destination, float temperature,
                                   float tint) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination, white_balance_color(c, temperature, tint), t.gid);
}
