// Halation: a mask of the dark surroundings of highlights, a contrast image for the log-linear
// blurs, and the layer pass that lays the red-dominant glow over the full-size frame.

// 1 in the dark, 0 in the highlights: 1 - smoothstep(low, high, colour); alpha kept.
__kernel void kernel_halation_mask(__read_only image2d_t source, __write_only image2d_t destination, float low,
                                   float high) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  const float4 m = 1.0f - smoothstep_span(clamp(low, 0.0f, 1.0f), clamp(high, 0.0f, 1.0f), c);
  write_image(destination, (float4)(m.xyz, c.w), t.gid);
}

// smoothstep(low, 1, colour); alpha kept.
__kernel void kernel_halation_contrast(__read_only image2d_t source, __write_only image2d_t destination, float low,
                                       float high) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  (void)high;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination, (float4)(smoothstep_span(low, 1.0f, c).xyz, c.w), t.gid);
}

// threshold, low, high and power are part of the signature but take no part in the glow.
__kernel void kernel_halation_layer(__read_only image2d_t source, __write_only image2d_t destination,
                                    __read_only image2d_t resampled, __read_only image2d_t halation,
                                    __read_only image2d_t halation_mask, uint mask_mode, float impact,
                                    float threshold, float low, float high, float scattering, float scattering_amp,
                                    float defringe, float power, __read_only image2d_t overscan_mask) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  (void)threshold;
  (void)low;
  (void)high;
  (void)power;
  const float4 c = sampled_color(source, t.size, t.gid);
  const float4 r = sampled_color(resampled, t.size, t.gid);
  const float4 h = sampled_color(halation, t.size, t.gid);
  const float ml = lum(sampled_color(halation_mask, t.size, t.gid).xyz);

  // The light the blurred layers add, red leading green.
  float4 a = clamp(fmax(fmax(r, h), c) - c, 0.0f, 1.0f);
  a.x = clamp(fmax(1.2f * a.x, a.y), 0.0f, 1.0f);
  a.y = fmin(0.892f * a.x, a.y);
  a = clamp(pow_positive(a, (1.87f - scattering / 1.8f) / 1.2f), 0.0f, 1.0f);
  const float4 g = mix(c, c + a, ml);

  // Scattering, weighted by the red level of the glowing colour.
  const float sm = dot(c.xyz, (float3)(0.631f, 0.1845f, 0.1845f)) * scattering;
  float4 u = g;
  u.x = mix(g.x, clamp(pow_positive(g.x, 0.20f * scattering_amp), 0.0f, 1.0f), sm);
  u.y = mix(g.y, clamp(pow_positive(g.y, 0.95f), 0.0f, 1.0f), sm);
  u.z = mix(g.z, clamp(pow_positive(g.z, 1.1f), 0.0f, 1.0f), sm);
  const float4 v = mix(g, u, pow_positive(g.x, 2.4f));

  float4 f = clamp(v - c, 0.0f, 1.0f);
  f.y = mix(0.732f * fmin(f.x, f.y), f.y, f.x);
  f *= overscan_mask_weight(overscan_mask, t.size, t.gid);
  float4 out = c + f;
  if (defringe > 0.0f) out.z = mix(out.z, 0.0f, defringe * f.x);
  out = mix(c, out, impact);
  if (mask_mode != 0) out = clamp(out - c, 0.0f, 1.0f);
  out.w = c.w;
  write_image(destination, out, t.gid);
}

