#ifndef LUMIDREX_SHADERS_SHARED_COLOR_UTILS_H
#define LUMIDREX_SHADERS_SHARED_COLOR_UTILS_H
// CIE XYZ and Lab of sRGB-encoded colours (D65 white, XYZ on a 0 to 100 scale), step by step.
// The curves act on all three channels at once, with exp2 and log2 in place of pow: on the
// CPU device a per-channel pow costs several times more (the colour head makes six
// conversions per pixel).
#ifdef __OPENCL_VERSION__

QVRT_FUNC float3 srgb_encoded_to_linear(float3 c) {
  return select(c / 12.92f, exp2(kIMP_RGB2SRGB_Gamma * log2((c + 0.055f) / 1.055f)), c > 0.04045f);
}
QVRT_FUNC float3 linear_to_srgb_encoded(float3 c) {
  return select(12.92f * c, 1.055f * exp2(log2(c) / kIMP_RGB2SRGB_Gamma) - 0.055f, c > 0.0031308f);
}
QVRT_FUNC float3 cielab_f(float3 t) { return select(7.787f * t + 16.0f / 116.0f, cbrt(t), t > 0.008856f); }
QVRT_FUNC float3 cielab_f_inverse(float3 f) {
  const float3 t = f * f * f;
  return select((f - 16.0f / 116.0f) / 7.787f, t, t > 0.008856f);
}

QVRT_FUNC float3 IMPrgb_2_XYZ(float3 rgb) {
  const float3 c = srgb_encoded_to_linear(rgb);
  return (float3)(dot(c, (float3)(41.24f, 35.76f, 18.05f)), dot(c, (float3)(21.26f, 71.52f, 7.22f)),
                  dot(c, (float3)(1.93f, 11.92f, 95.05f)));
}

QVRT_FUNC float3 IMPXYZ_2_Lab(float3 xyz) {
  const float3 f = cielab_f(xyz / (float3)(kIMP_Cielab_X, kIMP_Cielab_Y, kIMP_Cielab_Z));
  return (float3)(116.0f * f.y - 16.0f, 500.0f * (f.x - f.y), 200.0f * (f.y - f.z));
}

QVRT_FUNC float3 IMPLab_2_XYZ(float3 lab) {
  const float fy = (lab.x + 16.0f) / 116.0f;
  return (float3)(kIMP_Cielab_X, kIMP_Cielab_Y, kIMP_Cielab_Z) *
         cielab_f_inverse((float3)(lab.y / 500.0f + fy, fy, fy - lab.z / 200.0f));
}

// Colours outside [0, 1] are clamped.
QVRT_FUNC float3 IMPXYZ_2_rgb(float3 xyz) {
  const float3 v = xyz / 100.0f;
  const float3 c = (float3)(dot(v, (float3)(3.2406f, -1.5372f, -0.4986f)), dot(v, (float3)(-0.9689f, 1.8758f, 0.0415f)),
                            dot(v, (float3)(0.0557f, -0.2040f, 1.0570f)));
  return clamp(linear_to_srgb_encoded(c), 0.0f, 1.0f);
}

QVRT_FUNC float3 IMPrgb2lab(float3 rgb) { return IMPXYZ_2_Lab(IMPrgb_2_XYZ(rgb)); }
QVRT_FUNC float3 IMPlab2rgb(float3 lab) { return IMPXYZ_2_rgb(IMPLab_2_XYZ(lab)); }

#endif
#endif
