// Viewport overlay: a picture placed at a pixel offset over opaque black, the rest of the
// frame opaque red. The source is not read.

__kernel void kernel_lumidrex_viewport_overlay(__read_only image2d_t source, __write_only image2d_t destination,
                                               __read_only image2d_t overlay, float2 offset) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  (void)source;
  const int2 size = image_size(overlay);
  const int2 c = t.gid - convert_int2(offset);
  float4 result = (float4)(1.0f, 0.0f, 0.0f, 1.0f);
  if (c.x >= 0 && c.y >= 0 && c.x < size.x && c.y < size.y) {
    // At the texel's corner: the mean of the texel and its left, upper and upper-left neighbours.
    const float4 ov = read_image(overlay, convert_float2(c) / convert_float2(size));
    result = mix((float4)(0.0f, 0.0f, 0.0f, 1.0f), ov, ov.w);
  }
  write_image(destination, result, t.gid);
}
