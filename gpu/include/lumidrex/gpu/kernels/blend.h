#ifndef LUMIDREX_GPU_KERNELS_BLEND_H
#define LUMIDREX_GPU_KERNELS_BLEND_H
// Blend modes: the one place where every mode of QVRT_BlendingMode is computed.
#ifdef __OPENCL_VERSION__

QVRT_FUNC float min_component(float2 v) { return fmin(v.x, v.y); }
QVRT_FUNC float min_component(float3 v) { return fmin(fmin(v.x, v.y), v.z); }
QVRT_FUNC float min_component(float4 v) { return fmin(fmin(v.x, v.y), fmin(v.z, v.w)); }
QVRT_FUNC float max_component(float2 v) { return fmax(v.x, v.y); }
QVRT_FUNC float max_component(float3 v) { return fmax(fmax(v.x, v.y), v.z); }
QVRT_FUNC float max_component(float4 v) { return fmax(fmax(v.x, v.y), fmax(v.z, v.w)); }

// Pulls a colour back into [0, 1] around its luma. A grey colour (no spread around the
// luma) is left as it is instead of dividing by zero.
QVRT_FUNC float3 clipcolor(float3 c) {
  const float l = lum(c);
  const float n = min_component(c);
  const float x = max_component(c);
  if (n < 0.0f && l - n != 0.0f) c = l + (c - l) * l / (l - n);
  if (x > 1.0f && x - l != 0.0f) c = l + (c - l) * (1.0f - l) / (x - l);
  return c;
}

QVRT_FUNC float3 setlum(float3 c, float l) { return clipcolor(c + (l - lum(c))); }

// Straight-alpha "over": the overlay by its own alpha over the base; clamped to [0, 1].
QVRT_FUNC float4 blend_normal(float4 base, float4 overlay) {
  const float a = overlay.w + base.w * (1.0f - overlay.w);
  const float divisor = a > 0.0f ? a : 1.0f;
  return clamp((float4)((overlay.xyz * overlay.w + base.xyz * base.w * (1.0f - overlay.w)) / divisor, a), 0.0f, 1.0f);
}

QVRT_FUNC float4 blend(float4 base, float4 overlay, int mode, float4 opacity) {
  const float3 q = clamp(opacity.xyz, 0.0f, 1.0f);
  const float4 r = (float4)(overlay.xyz, opacity.w);
  const float4 b = base;
  float4 result;
  switch (mode) {
    case QVRT_Normal:
      result = blend_normal(b, r);
      break;
    case QVRT_Luminosity:
      result = (float4)(b.xyz * (1.0f - r.w) + setlum(b.xyz, lum(r.xyz)) * r.w, b.w);
      break;
    case QVRT_Color:
      result = (float4)(b.xyz * (1.0f - r.w) + setlum(r.xyz, lum(b.xyz)) * r.w, b.w);
      break;
    case QVRT_Overlay: {
      const float3 low = 2.0f * r.xyz * b.xyz + r.xyz * (1.0f - b.w) + b.xyz * (1.0f - r.w);
      const float3 high =
          r.w * b.w - 2.0f * (b.w - b.xyz) * (r.w - r.xyz) + r.xyz * (1.0f - b.w) + b.xyz * (1.0f - r.w);
      result = (float4)(select(high, low, 2.0f * b.xyz < b.w), 1.0f);
      break;
    }
    case QVRT_Mix:
      result = mix(b, overlay, opacity.w);
      break;
    case QVRT_Min:
      result = mix(b, fmin(overlay, b), opacity.w);
      break;
    case QVRT_Max:
      result = mix(b, fmax(overlay, b), opacity.w);
      break;
    case QVRT_Add:
      result = clamp((float4)(mix(b.xyz, clamp(b.xyz + r.xyz, 0.0f, 1.0f), r.w), 1.0f), 0.0f, 1.0f);
      break;
    case QVRT_Subtract:
      result = clamp((float4)(mix(b.xyz, clamp(b.xyz - r.xyz, 0.0f, 1.0f), r.w), 1.0f), 0.0f, 1.0f);
      break;
    default:
      result = r;
      break;
  }
  return (float4)(mix(b.xyz, result.xyz, q), result.w);
}

QVRT_FUNC float4 blend(float4 base, float4 overlay, int mode, float opacity) {
  return blend(base, overlay, mode, (float4)(opacity));
}
QVRT_FUNC float3 blend(float3 base, float3 overlay, int mode, float4 opacity) {
  return blend((float4)(base, 1.0f), (float4)(overlay, 1.0f), mode, opacity).xyz;
}
QVRT_FUNC float3 blend(float3 base, float3 overlay, int mode, float opacity) {
  return blend((float4)(base, 1.0f), (float4)(overlay, 1.0f), mode, (float4)(opacity)).xyz;
}

#endif
#endif
