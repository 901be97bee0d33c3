// Clipping indication: luma at or below low turns blue, at or above high red; alpha is kept.

__kernel void kernel_clipping_colors(__read_only image2d_t inTexture, __write_only image2d_t outTexture, float low,
                                     float high) {
  const Texel2d t = texel_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const float4 in = sampled_color(inTexture, t.size, t.gid);
  const float luma = balanced_luma(in.xyz, kIMP_Y_YCbCr_factor);
  float3 rgb = in.xyz;
  if (luma <= low)
    rgb = (float3)(0.0f, 0.0f, 1.0f);
  else if (luma >= high)
    rgb = (float3)(1.0f, 0.0f, 0.0f);
  write_image(outTexture, (float4)(rgb, in.w), t.gid);
}
