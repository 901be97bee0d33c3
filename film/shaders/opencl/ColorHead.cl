// Colour head of an enlarger: yellow, magenta and cyan filtration with the lightness kept by
// choice, then split toning of shadows, midtones and highlights, inside the visible frame.

#define QVRT_COLOR_HEAD(V, C3, C4)                                                                 \
  /* The filtered colour with its CIE L* moved back toward the source's by preserve_exposure. */   \
  QVRT_FUNC C3 color_head_keep_lightness(C3 shifted, V source_lightness, float preserve_exposure,  \
                                         float compensation) {                                    \
    C3 lab = IMPrgb2lab(shifted);                                                                  \
    lab.x = mix(lab.x, source_lightness, preserve_exposure);                                       \
    return mix(shifted, IMPlab2rgb(lab), compensation);                                            \
  }                                                                                                \
                                                                                                   \
  /* The colour through the colour head; with a gate mask (masked) the toning is mixed in by the   \
     visible-frame weight. */                                                                      \
  QVRT_FUNC C4 color_head_color(C4 c, uint masked, C3 visible, float yellow, float magenta, float cyan, \
                                float compensation, float preserve_exposure, float shadows_tone,  \
                                float midtones_tone, float highlights_tone, float opacity,        \
                                QVRT_BlendingMode blending) {                                     \
    const C3 rgb = rgb_of(c);                                                                      \
    const V source_lightness = IMPrgb2lab(rgb).x;                                                  \
                                                                                                   \
    /* Each filter adds its complement colour. */                                                  \
    const float3 cyan_c = (1.0f - (float3)(29.0f, 203.0f, 234.0f) / 255.0f) * cyan;                \
    const float3 magenta_c = (1.0f - (float3)(227.0f, 24.0f, 227.0f) / 255.0f) * magenta;          \
    const float3 yellow_c = (1.0f - (float3)(249.0f, 227.0f, 28.0f) / 255.0f) * yellow;            \
    const float3 filter = (cyan_c + magenta_c + yellow_c) / 3.0f;                                  \
    C3 shifted = color3(rgb.x + filter.x, rgb.y + filter.y, rgb.z + filter.z);                     \
    shifted = color_head_keep_lightness(shifted, source_lightness, preserve_exposure, compensation); \
    const C3 result = blend(rgb, shifted, blending, 1.0f);                                         \
                                                                                                   \
    const V luma = dot(result, kIMP_Y_YUV_factor);                                                 \
    const V w_s = get_split_opacity(luma, -0.05f, 0.3f);                                           \
    const V w_m = get_split_opacity(luma, 0.5f, 0.2f);                                             \
    const V w_h = get_split_opacity(luma, 1.0f, 0.2f);                                             \
    C3 toning = clamp(mix(result, source_white_balance(result, midtones_tone, 0.0f), w_m), 0.0f, 1.0f); \
    toning = clamp(mix(toning, source_white_balance(result, shadows_tone, 0.0f), w_s), 0.0f, 1.0f); \
    toning = clamp(mix(toning, source_white_balance(result, highlights_tone, 0.0f), w_h), 0.0f, 1.0f); \
    toning = color_head_keep_lightness(toning, source_lightness, preserve_exposure, compensation); \
                                                                                                   \
    if (masked) toning = mix(rgb, toning, visible);                                                \
    return with_alpha(blend(rgb, toning, blending, opacity), c.w);                                 \
  }
QVRT_PIXEL_AND_LANES(QVRT_COLOR_HEAD)
#undef QVRT_COLOR_HEAD

__kernel void kernel_color_head(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                __read_only image2d_t overscan_mask, float yellow, float magenta, float cyan,
                                float compensation, float preserve_exposure, float shadows_tone, float midtones_tone,
                                float highlights_tone, float opacity, QVRT_BlendingMode blending) {
  const Texel2d t = texel_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(inTexture, t.size, t.gid);
  const uint masked = has_overscan_mask(overscan_mask);
  const float3 visible = masked ? overscan_mask_weight(overscan_mask, t.size, t.gid).xyz : (float3)(1.0f);
  write_image(outTexture,
              color_head_color(c, masked, visible, yellow, magenta, cyan, compensation, preserve_exposure,
                               shadows_tone, midtones_tone, highlights_tone, opacity, blending),
              t.gid);
}
