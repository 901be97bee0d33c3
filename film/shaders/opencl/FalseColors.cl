// False colours: every pixel takes the palette colour of its luma zone; alpha is kept.

__kernel void kernel_falseColor(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                __global float* color_map, int levels) {
  const Texel2d t = texel_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const float4 in = sampled_color(inTexture, t.size, t.gid);
  const float top = (float)(levels - 1);
  // Clamped before the conversion: a luma of 1 or more is the last zone, below 0 (or NaN) the first.
  const int zone = (int)clamp(balanced_luma(in.xyz, kIMP_Y_YUV_factor) * top, 0.0f, top);
  write_image(outTexture, (float4)(color_map[3 * zone], color_map[3 * zone + 1], color_map[3 * zone + 2], in.w),
              t.gid);
}
