// Colour head of an enlarger: yellow, magenta and cyan filtration with the lightness kept by
// choice, then split toning of shadows, midtones and highlights, inside the visible frame.

// The filtered colour with its CIE L* moved back toward the source's by preserve_exposure.
QVRT_FUNC float3 color_head_keep_lightness(float3 shifted, float source_lightness, float preserve_exposure,
                                           float compensation) {
  float3 lab = IMPrgb2lab(shifted);
  lab.x = mix(lab.x, source_lightness, preserve_exposure);
  return mix(shifted, IMPlab2rgb(lab), compensation);
}

// The colour of pixel t through the colour head; overscan_mask as the kernel takes it.
QVRT_FUNC float4 color_head_color(float4 c, __read_only image2d_t overscan_mask, Texel2d t, float yellow, float magenta,
                                  float cyan, float compensation, float preserve_exposure, float shadows_tone,
                                  float midtones_tone, float highlights_tone, float opacity,
                                  QVRT_BlendingMode blending) {
  const float3 rgb = c.xyz;
  const float source_lightness = IMPrgb2lab(rgb).x;

  // Each filter adds its complement colour.
  const float3 cyan_c = (1.0f - (float3)(29.0f, 203.0f, 234.0f) / 255.0f) * cyan;
  const float3 magenta_c = (1.0f - (float3)(227.0f, 24.0f, 227.0f) / 255.0f) * magenta;
  const float3 yellow_c = (1.0f - (float3)(249.0f, 227.0f, 28.0f) / 255.0f) * yellow;
  float3 shifted = rgb + (cyan_c + magenta_c + yellow_c) / 3.0f;
  shifted = color_head_keep_lightness(shifted, source_lightness, preserve_exposure, compensation);
  const float3 result = blend(rgb, shifted, blending, 1.0f);

  const float luma = dot(result, kIMP_Y_YUV_factor);
  const float w_s = get_split_opacity(luma, -0.05f, 0.3f);
  const float w_m = get_split_opacity(luma, 0.5f, 0.2f);
  const float w_h = get_split_opacity(luma, 1.0f, 0.2f);
  float3 toning = clamp(mix(result, source_white_balance(result, midtones_tone, 0.0f), w_m), 0.0f, 1.0f);
  toning = clamp(mix(toning, source_white_balance(result, shadows_tone, 0.0f), w_s), 0.0f, 1.0f);
  toning = clamp(mix(toning, source_white_balance(result, highlights_tone, 0.0f), w_h), 0.0f, 1.0f);
  toning = color_head_keep_lightness(toning, source_lightness, preserve_exposure, compensation);

  if (has_overscan_mask(overscan_mask)) {
    toning = mix(rgb, toning, overscan_mask_weight(overscan_mask, t.size, t.gid).xyz);
  }
  return (float4)(blend(rgb, toning, blending, opacity), c.w);
}

__kernel void kernel_color_head(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                __read_only image2d_t overscan_mask, float yellow, float magenta, float cyan,
                                float compensation, float preserve_exposure, float shadows_tone, float midtones_tone,
                                float highlights_tone, float opacity, QVRT_BlendingMode blending) {
  const Texel2d t = texel_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(inTexture, t.size, t.gid);
  write_image(outTexture,
              color_head_color(c, overscan_mask, t, yellow, magenta, cyan, compensation, preserve_exposure,
                               shadows_tone, midtones_tone, highlights_tone, opacity, blending),
              t.gid);
}
