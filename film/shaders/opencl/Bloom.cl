// Bloom: emitting highlights near contrasty edges, spread by a wide blur and added to the frame
// where the source is not already bright.

// Colours with luma below upper are scaled by 1 - falloff; alpha kept.
__kernel void kernel_glowUpperThreshold(__read_only image2d_t source, __write_only image2d_t destination, float upper,
                                        float falloff) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  const float above = lum(c.xyz) >= upper ? 1.0f : 0.0f;
  write_image(destination, (float4)(c.xyz * mix(clamp(4.0f * above, 0.0f, 1.0f), 1.0f, 1.0f - falloff), c.w), t.gid);
}

// 1 - rgb with is_inverse set, else a copy; alpha kept.
__kernel void kernel_glowReveresedEdges(__read_only image2d_t source, __write_only image2d_t destination,
                                        uint is_inverse) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination, is_inverse != 0 ? (float4)(1.0f - c.xyz, c.w) : c, t.gid);
}

// level stops of gain; alpha kept.
__kernel void kernel_glowBrightness(__read_only image2d_t blured, __write_only image2d_t destination, float level) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(blured, t.size, t.gid);
  write_image(destination, (float4)(c.xyz * exp2(level), c.w), t.gid);
}

// Damps the emission by the luma of the inverse mask; alpha kept.
__kernel void kernel_glowBlendInverseMask(__read_only image2d_t blured, __write_only image2d_t destination,
                                          __read_only image2d_t inverse) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(blured, t.size, t.gid);
  const float o = lum(clamp(sampled_color(inverse, t.size, t.gid).xyz, 0.0f, 1.0f));
  write_image(destination, (float4)(c.xyz * o, c.w), t.gid);
}

// Keeps the emission near edges: times the larger of the edge map's red and green; alpha kept.
__kernel void kernel_glowMaskBlender(__read_only image2d_t blured, __write_only image2d_t destination,
                                     __read_only image2d_t mask) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(blured, t.size, t.gid);
  const float4 k = sampled_color(mask, t.size, t.gid);
  write_image(destination, (float4)(c.xyz * fmax(k.x, k.y), c.w), t.gid);
}

// The glow added to the source, fading over bright source pixels; only the added light is
// saturation-adjusted. mode 1 writes the added light alone.
__kernel void kernel_glowBlender(__read_only image2d_t blured, __write_only image2d_t destination,
                                 __read_only image2d_t source, __read_only image2d_t mask, uint mode,
                                 float lights_mask_level, float impact, float saturation,
                                 __read_only image2d_t overscan_mask) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 b = sampled_color(blured, t.size, t.gid);
  const float4 src = sampled_color(source, t.size, t.gid);
  const float4 k = sampled_color(mask, t.size, t.gid);
  const float mo = clamp(fmax(k.x, k.y), 0.0f, 1.0f);
  const float lm = clamp(1.0f - pow_positive(lum(src.xyz), 0.25f) * lights_mask_level, 0.0f, 1.0f);
  const float4 g = fmax(b * mo * lm, b) * overscan_mask_weight(overscan_mask, t.size, t.gid);
  float4 r = mix(src, fmax(src, src + g), lm);
  r = clamp(mix(src, r, impact) - src, 0.0f, 1.0f);
  const float y = lum(r.xyz);
  r.xyz = mix((float3)(y), r.xyz, saturation);
  if (mode == 0) r += src;
  r.w = src.w;
  write_image(destination, r, t.gid);
}
