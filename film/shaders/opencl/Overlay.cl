// A fitted picture over the frame at an offset, composited by its alpha.

__kernel void kernel_overlay_image(__read_only image2d_t source, __write_only image2d_t destination,
                                   __read_only image2d_t overlay, float opacity, uint is_h_flipped,
                                   uint is_v_flipped, float2 offset) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 base = sampled_color(source, t.size, t.gid);
  const int2 size = image_size(overlay);
  int2 c = t.gid - convert_int2_rtz(offset);
  float4 ov = (float4)(0.0f);
  if (c.x >= 0 && c.x < size.x && c.y >= 0 && c.y < size.y) {
    // Mirrored about the far edge: 0 reads the last texel (the read clamps), k reads size - k.
    if (is_h_flipped) c.x = size.x - c.x;
    if (is_v_flipped) c.y = size.y - c.y;
    ov = sampled_color(overlay, size, c);
  }
  const float4 r = mix(base, ov, ov.w);
  write_image(destination, blend(base, r, QVRT_Normal, (float4)(opacity)), t.gid);
}
