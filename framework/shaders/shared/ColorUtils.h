#ifndef LUMIDREX_SHADERS_SHARED_COLOR_UTILS_H
#define LUMIDREX_SHADERS_SHARED_COLOR_UTILS_H
// CIE XYZ and Lab of sRGB-encoded colours (D65 white, XYZ on a 0 to 100 scale), step by step.
// The whole conversions are the kernel library's rgb_to_lab and lab_to_rgb, whose channel
// curves the steps share.
#ifdef __OPENCL_VERSION__

QVRT_FUNC float3 IMPrgb_2_XYZ(float3 rgb) {
  const float3 c = (float3)(srgb_to_linear_channel(rgb.x), srgb_to_linear_channel(rgb.y),
                            srgb_to_linear_channel(rgb.z));
  return (float3)(dot(c, (float3)(41.24f, 35.76f, 18.05f)), dot(c, (float3)(21.26f, 71.52f, 7.22f)),
                  dot(c, (float3)(1.93f, 11.92f, 95.05f)));
}

QVRT_FUNC float3 IMPXYZ_2_Lab(float3 xyz) {
  const float fx = lab_f(xyz.x / kIMP_Cielab_X);
  const float fy = lab_f(xyz.y / kIMP_Cielab_Y);
  const float fz = lab_f(xyz.z / kIMP_Cielab_Z);
  return (float3)(116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz));
}

QVRT_FUNC float3 IMPLab_2_XYZ(float3 lab) {
  const float fy = (lab.x + 16.0f) / 116.0f;
  const float fx = lab.y / 500.0f + fy;
  const float fz = fy - lab.z / 200.0f;
  return (float3)(kIMP_Cielab_X * lab_f_inverse(fx), kIMP_Cielab_Y * lab_f_inverse(fy),
                  kIMP_Cielab_Z * lab_f_inverse(fz));
}

// Colours outside [0, 1] are clamped.
QVRT_FUNC float3 IMPXYZ_2_rgb(float3 xyz) {
  const float3 v = xyz / 100.0f;
  const float3 c = (float3)(dot(v, (float3)(3.2406f, -1.5372f, -0.4986f)), dot(v, (float3)(-0.9689f, 1.8758f, 0.0415f)),
                            dot(v, (float3)(0.0557f, -0.2040f, 1.0570f)));
  return clamp((float3)(linear_to_srgb_channel(c.x), linear_to_srgb_channel(c.y), linear_to_srgb_channel(c.z)), 0.0f,
               1.0f);
}

QVRT_FUNC float3 IMPrgb2lab(float3 rgb) { return rgb_to_lab(rgb); }
QVRT_FUNC float3 IMPlab2rgb(float3 lab) { return lab_to_rgb(lab); }

#endif
#endif
