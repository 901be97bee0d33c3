/*
 * Scales a colour in LMS space by gains taken from a white point that temperature and tint move.
 * Temperature sets the white's x, tint shifts its y, and a fixed LMS white divided by the moved
 * one gives the gain for each channel. At 0 and 0, x is 0.31271 and y about 0.3290, so the moved
 * white nearly equals the fixed one and the gains are close to 1. The result is clamped to 0..1,
 * so values beyond that range are lost here.
 */
#ifndef LUMIDREX_SHADERS_SHARED_WHITE_BALANCE_H
#define LUMIDREX_SHADERS_SHARED_WHITE_BALANCE_H
// White balance by temperature and tint: a chromatic adaptation in an LMS space. The white
// balance kernel and the colour head use it.
#ifdef __OPENCL_VERSION__

#define QVRT_SOURCE_WHITE_BALANCE(V, C3, C4)                                                        \
  QVRT_FUNC C3 source_white_balance(C3 rgb, float temperature, float tint) {                       \
    const float x = 0.31271f - temperature * (temperature < 0.0f ? 0.1f : 0.05f);                   \
    const float y = 2.87f * x - 3.0f * x * x - 0.27509507f + 0.05f * tint;                          \
    const float3 white = (float3)(x / y, 1.0f, (1.0f - x - y) / y);                                  \
    const float3 lms_white = (float3)(dot(white, (float3)(0.7328f, 0.4296f, -0.1624f)),              \
                                      dot(white, (float3)(-0.7036f, 1.6975f, 0.0061f)),              \
                                      dot(white, (float3)(0.0030f, 0.0136f, 0.9834f)));              \
    const float3 balance = (float3)(0.949237f, 1.03542f, 1.08728f) / lms_white;                     \
    const float3x3 to_lms = make_float3x3((float3)(0.390405f, 0.549941f, 0.00892632f),              \
                                          (float3)(0.0708416f, 0.963172f, 0.00135775f),             \
                                          (float3)(0.0231082f, 0.128021f, 0.936245f));              \
    const float3x3 from_lms = make_float3x3((float3)(2.85847f, -1.62879f, -0.0248910f),             \
                                            (float3)(-0.210182f, 1.15820f, 0.000324281f),           \
                                            (float3)(-0.0418120f, -0.118169f, 1.06867f));           \
    const C3 lms = mat3x3_mul_vec3(to_lms, rgb);                                                   \
    return clamp(mat3x3_mul_vec3(from_lms, color3(lms.x * balance.x, lms.y * balance.y, lms.z * balance.z)), \
                 0.0f, 1.0f);                                                                      \
  }
// Temperature and tint stay plain floats whatever colour type is filled in, so one call has one
// set of gains. Temperature -1 gives x = 0.41271 and +1 gives 0.26271.
QVRT_PIXEL_AND_LANES(QVRT_SOURCE_WHITE_BALANCE)
#undef QVRT_SOURCE_WHITE_BALANCE

#endif
#endif
