// White balance of the source by temperature and tint; alpha kept.

QVRT_FUNC float4 white_balance_color(float4 c, float temperature, float tint) {
  return (float4)(source_white_balance(c.xyz, temperature, tint), c.w);
}

__kernel void kernel_white_balance(__read_only image2d_t source, __write_only image2d_t destination, float temperature,
                                   float tint) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination, white_balance_color(c, temperature, tint), t.gid);
}
