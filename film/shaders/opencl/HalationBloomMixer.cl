// Halation and bloom rendered from one source and combined: the halation result (or, in its
// mask view, its difference to the source) with the bloom's added light.

__kernel void kernel_halation_bloom_mixer(__read_only image2d_t source, __write_only image2d_t destination,
                                          __read_only image2d_t bloom_source, __read_only image2d_t halation_source,
                                          uint bloom_enabled, uint halation_enabled, uint bloom_mask_mode,
                                          uint halation_mask_mode) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  float4 r = c;
  if (halation_enabled != 0) {
    const float4 h = sampled_color(halation_source, t.size, t.gid);
    r = halation_mask_mode != 0 ? h - c : h;  // the mask view is not clamped
    if (bloom_enabled != 0) {
      const float4 b = sampled_color(bloom_source, t.size, t.gid);
      if (bloom_mask_mode != 0) r = halation_mask_mode != 0 ? fmax(h - c, b) : b;
      else if (halation_mask_mode == 0) r = h + b;
    }
  } else if (bloom_enabled != 0) {
    r = sampled_color(bloom_source, t.size, t.gid);
    if (bloom_mask_mode == 0) r += c;
  }
  r.w = c.w;
  write_image(destination, r, t.gid);
}
