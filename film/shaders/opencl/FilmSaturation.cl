// Print saturation: the colour composited over its luma grey, alpha 1.

QVRT_FUNC float4 adjust_print_saturation(float4 c, float level, float saturation) {
  const float3 grey = (float3)(dot(c.xyz, kIMP_Y_YCbCr_factor));
  return blend((float4)(mix(grey, c.xyz, level), 1.0f), c, QVRT_Normal, saturation);
}

__kernel void kernel_film_saturation(__read_only image2d_t source, __write_only image2d_t destination, float level,
                                     float saturation) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination, adjust_print_saturation(c, level, saturation), t.gid);
}
