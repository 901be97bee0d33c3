// Highlight compression: bright tones bend toward a white point, faded in by luma. Alpha 1.

QVRT_FUNC float4 film_compression_color(float4 c, float highlights_tone, float highlights_threshold, float white_point,
                                        float preserve_saturation) {
  const float luma = dot(clamp(1.0f - c.xyz, 0.0f, 1.0f), kIMP_Y_YUV_factor);
  const float luma2 = dot(c.xyz, kIMP_Y_YUV_factor);
  const float th2 = highlights_threshold * highlights_threshold;
  const float opacity = smoothstep(0.0f, 1.0f, get_split_compression(1.0f - 1.5f * luma * luma, 1.6f - th2, 0.4f + th2));
  const float wp = white_point == 0.0f ? 0.000001f : white_point;

  // c^(1 + e) for c >= 0. Negative channels have no real power; they compress to 0 as the
  // clamp would take them. The power as exp2 and log2: pow's special cases cost several times more.
  const float e = 3.5f * highlights_tone;
  const float3 powered = e == 0.0f ? (float3)(1.0f) : exp2(e * log2(fmax(c.xyz, 0.0f)));
  float3 h = clamp(c.xyz * powered, 0.0f, 1.0f);
  h = clamp(h / wp, 0.0f, 1.0f);
  // The blends' amount is the luma held to [0, 1]: beyond 1 it would extrapolate past the
  // target and turn highlights above 1 dark, even negative.
  const float amount = clamp(luma2, 0.0f, 1.0f);
  const float4 a = blend(c, (float4)(h, 1.0f), QVRT_Luminosity, amount);
  const float4 b = blend(c, (float4)(h, 1.0f), QVRT_Normal, amount);
  h = mix(a, b, preserve_saturation).xyz;
  return (float4)(mix(c.xyz, h, clamp(opacity, 0.0f, 1.0f)), 1.0f);
}

__kernel void kernel_lumidrex_film_compression(__read_only image2d_t source, __write_only image2d_t destination,
                                               float highlights_tone, float highlights_threshold, float white_point,
                                               float preserve_saturation) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination,
              film_compression_color(c, highlights_tone, highlights_threshold, white_point, preserve_saturation), t.gid);
}
