// Chromatic-aberration reduction: the fringe path of the working copy, and the final chroma mix.

// Hue, saturation and value, each in [0, 1].
QVRT_FUNC float3 ca_rgb_to_hsv(float3 c) {
  const float4 k = (float4)(0.0f, -1.0f / 3.0f, 2.0f / 3.0f, -1.0f);
  const float4 p = c.y >= c.z ? (float4)(c.y, c.z, k.x, k.y) : (float4)(c.z, c.y, k.w, k.z);
  const float4 q = c.x >= p.x ? (float4)(c.x, p.y, p.z, p.x) : (float4)(p.x, p.y, p.w, c.x);
  const float d = q.x - fmin(q.w, q.y);
  return (float3)(fabs(q.z + (q.w - q.y) / (6.0f * d + 1e-10f)), d / (q.x + 1e-10f), q.x);
}

QVRT_FUNC float3 ca_hsv_to_rgb(float3 hsv) {
  const float3 p = fabs(fract(hsv.x + (float3)(1.0f, 2.0f / 3.0f, 1.0f / 3.0f)) * 6.0f - 3.0f);
  return hsv.z * mix((float3)(1.0f), clamp(p - 1.0f, 0.0f, 1.0f), hsv.y);
}

QVRT_FUNC float ca_luma(float3 c) { return dot(c, kIMP_Y_YCbCr_factor); }

// Per pixel of the edge map: source the working copy, ca_highlights its blur.
__kernel void kernel_ca_reduction_overlay(__read_only image2d_t source, __write_only image2d_t destination,
                                          __read_only image2d_t ca_path, __read_only image2d_t ca_highlights,
                                          float ca_reduction, float ca_details) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 s = sampled_color(source, t.size, t.gid);
  const float4 p = read_image(ca_path, t.gid);
  const float4 h = sampled_color(ca_highlights, t.size, t.gid);

  const float lh = ca_luma(h.xyz);
  const float lp = p.x + p.y + p.z;
  const float tone = smoothstep(0.5f, 1.0f, lh);
  const float ti = tone * (1.0f - (tone - smoothstep(0.0f, 0.2f, 1.0f - lh)));
  const float path = ti * smoothstep(0.2f, 1.0f, lp);

  const float3 hsv = ca_rgb_to_hsv(s.xyz);
  const float lx = clamp(4.0f * hsv.x, 0.0f, 1.0f);
  const float3 fringe = mix(ca_hsv_to_rgb((float3)(0.0f, hsv.y, hsv.z)), (float3)(ca_luma(s.xyz)), lx);
  const float impact =
      path * clamp(2.0f * ca_reduction * clamp(1.0f - 0.7f * hsv.x * hsv.x * hsv.x, 0.0f, 1.0f), 0.0f, 1.0f);
  const float3 c = mix(s.xyz, fringe, impact);
  write_image(destination, (float4)(smoothstep(0.0f, 1.0f, (s.xyz - c) * ca_details * 8.0f), s.w), t.gid);
}

// Per pixel of the destination: the source's Lab a and b move towards the averaged copy's
// where the dilated fringe mask is set.
__kernel void kernel_ca_reduction(__read_only image2d_t source, __write_only image2d_t destination,
                                  __read_only image2d_t ca_path, __read_only image2d_t average_text) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 s = sampled_color(source, t.size, t.gid);
  const float4 p = sampled_color(ca_path, t.size, t.gid);
  const float4 a = sampled_color(average_text, t.size, t.gid);
  const float w = smoothstep(0.5f, 1.0f, dot(p.xyz, (float3)(1.1f, 0.8f, 1.1f)));
  float3 lab = IMPrgb2lab(s.xyz);
  const float3 average = IMPrgb2lab(a.xyz);
  lab.yz = mix(lab.yz, average.yz, w);
  write_image(destination, (float4)(IMPlab2rgb(lab), s.w), t.gid);
}
