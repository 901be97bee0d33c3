#ifndef LUMIDREX_SHADERS_SHARED_COLOR_UTILS_H
#define LUMIDREX_SHADERS_SHARED_COLOR_UTILS_H
// CIE XYZ and Lab of sRGB-encoded colours (D65 white, XYZ on a 0 to 100 scale), step by step,
// for a pixel and for a run of pixels (lanes.h). The curves (the GPU library's) act on all three
// channels at once, with exp2 and log2 in place of pow: on the CPU device a per-channel pow costs
// several times more (the colour head makes six conversions per pixel).
#ifdef __OPENCL_VERSION__

// The GPU library's channel curves under the names the film kernels use.
#define QVRT_COLOR_CURVES(T)                                                                  \
  QVRT_FUNC T srgb_encoded_to_linear(T c) { return srgb_to_linear_channel(c); }               \
  QVRT_FUNC T linear_to_srgb_encoded(T c) { return linear_to_srgb_channel(c); }               \
  QVRT_FUNC T cielab_f(T t) { return lab_f(t); }                                              \
  QVRT_FUNC T cielab_f_inverse(T f) { return lab_f_inverse(f); }
QVRT_COLOR_CURVES(float3)
QVRT_COLOR_CURVES(Lanes)
#undef QVRT_COLOR_CURVES

QVRT_FUNC Lanes3 srgb_encoded_to_linear(Lanes3 c) {
  return color3(srgb_encoded_to_linear(c.x), srgb_encoded_to_linear(c.y), srgb_encoded_to_linear(c.z));
}
QVRT_FUNC Lanes3 linear_to_srgb_encoded(Lanes3 c) {
  return color3(linear_to_srgb_encoded(c.x), linear_to_srgb_encoded(c.y), linear_to_srgb_encoded(c.z));
}
QVRT_FUNC Lanes3 cielab_f(Lanes3 t) { return color3(cielab_f(t.x), cielab_f(t.y), cielab_f(t.z)); }
QVRT_FUNC Lanes3 cielab_f_inverse(Lanes3 f) {
  return color3(cielab_f_inverse(f.x), cielab_f_inverse(f.y), cielab_f_inverse(f.z));
}

#define QVRT_COLOR_SPACES(V, C3, C4)                                                              \
  QVRT_FUNC C3 IMPrgb_2_XYZ(C3 rgb) {                                                             \
    const C3 c = srgb_encoded_to_linear(rgb);                                                     \
    return color3(dot(c, (float3)(41.24f, 35.76f, 18.05f)), dot(c, (float3)(21.26f, 71.52f, 7.22f)), \
                  dot(c, (float3)(1.93f, 11.92f, 95.05f)));                                       \
  }                                                                                               \
                                                                                                  \
  QVRT_FUNC C3 IMPXYZ_2_Lab(C3 xyz) {                                                             \
    const C3 f = cielab_f(color3(xyz.x / kIMP_Cielab_X, xyz.y / kIMP_Cielab_Y, xyz.z / kIMP_Cielab_Z)); \
    return color3(116.0f * f.y - 16.0f, 500.0f * (f.x - f.y), 200.0f * (f.y - f.z));              \
  }                                                                                               \
                                                                                                  \
  QVRT_FUNC C3 IMPLab_2_XYZ(C3 lab) {                                                             \
    const V fy = (lab.x + 16.0f) / 116.0f;                                                        \
    const C3 t = cielab_f_inverse(color3(lab.y / 500.0f + fy, fy, fy - lab.z / 200.0f));          \
    return color3(kIMP_Cielab_X * t.x, kIMP_Cielab_Y * t.y, kIMP_Cielab_Z * t.z);                 \
  }                                                                                               \
                                                                                                  \
  /* Colours outside [0, 1] are clamped. */                                                      \
  QVRT_FUNC C3 IMPXYZ_2_rgb(C3 xyz) {                                                             \
    const C3 v = color3(xyz.x / 100.0f, xyz.y / 100.0f, xyz.z / 100.0f);                          \
    const C3 c = color3(dot(v, (float3)(3.2406f, -1.5372f, -0.4986f)), dot(v, (float3)(-0.9689f, 1.8758f, 0.0415f)), \
                        dot(v, (float3)(0.0557f, -0.2040f, 1.0570f)));                            \
    return clamp(linear_to_srgb_encoded(c), 0.0f, 1.0f);                                          \
  }                                                                                               \
                                                                                                  \
  QVRT_FUNC C3 IMPrgb2lab(C3 rgb) { return IMPXYZ_2_Lab(IMPrgb_2_XYZ(rgb)); }                     \
  QVRT_FUNC C3 IMPlab2rgb(C3 lab) { return IMPXYZ_2_rgb(IMPLab_2_XYZ(lab)); }
QVRT_PIXEL_AND_LANES(QVRT_COLOR_SPACES)
#undef QVRT_COLOR_SPACES

#endif
#endif
