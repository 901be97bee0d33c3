#ifndef LUMIDREX_SHADERS_SHARED_FILM_GRAIN_H
#define LUMIDREX_SHADERS_SHARED_FILM_GRAIN_H
// The tone-weighted grain overlay that the film grain and the scan grain lay over the frame.
#ifdef __OPENCL_VERSION__

// Overlays grain (neutral 0.5) on c in shadows, midtones and highlights, each weighted by its
// strength, the amount and a Gaussian around its tone (the highlights also by
// highlight_weight); the result goes over c at alpha 0.5. The mix factors may exceed 1.
QVRT_FUNC float4 grain_tone_overlay(float4 c, float3 grain, float amount, float shadows, float midtones,
                                    float highlights, float highlight_weight) {
  const float luma = dot(c.xyz, kIMP_Y_YUV_factor);
  const float o_s = get_grain_opacity(luma, 0.0f);
  const float o_m = get_grain_opacity(luma, 0.5f);
  const float o_h = get_grain_opacity(luma, 1.0f) * highlight_weight;
  float3 rgb = c.xyz;
  // rgb^0.8; below 0 the power is undefined and the clamped overlay gives 0 either way.
  const float3 lifted = exp2(0.8f * log2(fmax(rgb, 0.0f)));
  rgb = mix(rgb, blendOverlay(lifted, grain), shadows * amount * o_s * 2.0f);
  rgb = mix(rgb, blendOverlay(rgb, grain), midtones * amount * o_m);
  rgb = mix(rgb, blendOverlay(rgb - 0.2f, grain), highlights * amount * o_h * 2.0f);
  // The normal blend of (rgb, 0.5) over c: colour opacity 1, the overlay's alpha 0.5.
  return blend(c, (float4)(rgb, 0.5f), QVRT_Normal, (float4)(1.0f, 1.0f, 1.0f, 0.5f));
}

#endif
#endif
