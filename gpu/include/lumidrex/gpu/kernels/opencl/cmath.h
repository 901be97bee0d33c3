/*
 * Builds float vectors and 3x3 matrices, converts between scalar and vector types, and supplies
 * component-wise math plus log and power curves to device code. Macros stamp out one overload per
 * type or width and are undefined right after use, so callers pick a variant through the argument
 * types. A compiler that does not define __OPENCL_VERSION__ sees none of it. The curves take a
 * direction that selects forward, inverse or no change, and the overloads with an opacity call the
 * plain ones and blend their result with the input.
 */
#ifndef LUMIDREX_GPU_KERNELS_OPENCL_CMATH_H
#define LUMIDREX_GPU_KERNELS_OPENCL_CMATH_H
// Construction, conversion and component-wise math on the device.
#ifdef __OPENCL_VERSION__

QVRT_FUNC float2 make_float2(float x, float y) { return (float2)(x, y); }
QVRT_FUNC float3 make_float3(float x, float y, float z) { return (float3)(x, y, z); }
QVRT_FUNC float4 make_float4(float x, float y, float z, float w) { return (float4)(x, y, z, w); }

// The arguments are rows, as matrix3x3_mul expects; passing columns would build the transposed
// matrix.
QVRT_FUNC float3x3 make_float3x3(float3 r0, float3 r1, float3 r2) {
  float3x3 m;
  m.v[0] = r0;
  m.v[1] = r1;
  m.v[2] = r2;
  return m;
}

// Treats v as a column on the right: each result component is one row dotted with v, so rows
// (1,0,0), (0,2,0), (0,0,3) take (1,1,1) to (1,2,3).
QVRT_FUNC float3 matrix3x3_mul(float3x3 m, float3 v) {
  return (float3)(dot(m.v[0], v), dot(m.v[1], v), dot(m.v[2], v));
}

// Scalars fill every component; integer vectors convert component by component.
#define QVRT_TO_FLOAT_N(N)                                               \
  QVRT_FUNC float##N to_float##N(float v) { return (float##N)(v); }      \
  QVRT_FUNC float##N to_float##N(int v) { return (float##N)((float)v); } \
  QVRT_FUNC float##N to_float##N(uint v) { return (float##N)((float)v); } \
  QVRT_FUNC float##N to_float##N(int##N v) { return convert_float##N(v); } \
  QVRT_FUNC float##N to_float##N(uint##N v) { return convert_float##N(v); }
QVRT_TO_FLOAT_N(2)
QVRT_TO_FLOAT_N(3)
QVRT_TO_FLOAT_N(4)
#undef QVRT_TO_FLOAT_N

QVRT_FUNC float4 to_float4(float3 v, float w) { return (float4)(v, w); }
// Drops w without dividing by it.
QVRT_FUNC float3 to_float3(float4 v) { return v.xyz; }

// Conversions to integer vectors truncate toward zero.
#define QVRT_TO_INT_N(T, N)                                                  \
  QVRT_FUNC T##N to_##T##N(int v) { return (T##N)((T)v); }                   \
  QVRT_FUNC T##N to_##T##N(uint v) { return (T##N)((T)v); }                  \
  QVRT_FUNC T##N to_##T##N(float v) { return (T##N)((T)v); }                 \
  QVRT_FUNC T##N to_##T##N(float##N v) { return convert_##T##N##_rtz(v); }   \
  QVRT_FUNC T##N to_##T##N(int##N v) { return convert_##T##N(v); }           \
  QVRT_FUNC T##N to_##T##N(uint##N v) { return convert_##T##N(v); }
// For float input -1.7 becomes -1, not -2 as floor would give. Nothing saturates, so floats must
// already fit the target type.
QVRT_TO_INT_N(int, 2)
QVRT_TO_INT_N(int, 3)
QVRT_TO_INT_N(int, 4)
QVRT_TO_INT_N(uint, 2)
QVRT_TO_INT_N(uint, 3)
QVRT_TO_INT_N(uint, 4)
#undef QVRT_TO_INT_N

#define QVRT_MATH_FOR(T)                                                   \
  QVRT_FUNC T fminf(T a, T b) { return fmin(a, b); }                       \
  QVRT_FUNC T fmaxf(T a, T b) { return fmax(a, b); }                       \
  QVRT_FUNC T floorf(T a) { return floor(a); }                             \
  QVRT_FUNC T fracf(T a) { return a - floor(a); }                          \
  QVRT_FUNC T fract(T a) { return a - floor(a); }                          \
  QVRT_FUNC T fmodf(T a, T b) { return fmod(a, b); }                       \
  QVRT_FUNC T powf(T a, T b) { return pow(a, b); }                         \
  QVRT_FUNC T log2f(T a) { return log2(a); }                               \
  QVRT_FUNC T log10f(T a) { return log10(a); }
QVRT_MATH_FOR(float)
QVRT_MATH_FOR(float2)
QVRT_MATH_FOR(float3)
QVRT_MATH_FOR(float4)
#undef QVRT_MATH_FOR

QVRT_FUNC float3 abs(float3 v) { return fabs(v); }

QVRT_FUNC float lum(float3 c) { return dot(c, kIMP_Y_YCbCr_factor); }

// 2^(value * slope - offset) forward, (log2(value) + offset) / slope inverse.
#define QVRT_CURVES_FOR(T)                                                              \
  QVRT_FUNC T linear_log(T value, float slope, float offset, QVRT_TransformDirection d) { \
    if (d == QVRT_None || slope == 0.0f) return value;                                  \
    if (d == QVRT_Forward) return exp2(value * slope - offset);                         \
    return (log2(value) + offset) / slope;                                              \
  }                                                                                     \
  QVRT_FUNC T linear_pow(T value, float slope, float offset, QVRT_TransformDirection d) { \
    (void)offset;                                                                       \
    if (d == QVRT_None) return value;                                                   \
    if (d == QVRT_Forward) return pow(value, (T)(slope));                               \
    return pow(value, (T)(1.0f / slope));                                               \
  }
// With slope 2 and offset 1, linear_log takes 3 to 2^5 = 32 forward, and (5 + 1) / 2 = 3 inverts
// it. A zero slope returns the value unchanged there, which keeps the inverse from dividing by
// zero.
QVRT_CURVES_FOR(float)
QVRT_CURVES_FOR(float2)
QVRT_CURVES_FOR(float3)
QVRT_CURVES_FOR(float4)
#undef QVRT_CURVES_FOR

QVRT_FUNC float linear_log(float value, float slope, float offset, QVRT_TransformDirection d, float opacity) {
  // The smoothstep clamps opacity to 0..1 and eases it: 0.25 gives a blend weight of about 0.156,
  // while 0.5 stays 0.5.
  return mix(value, linear_log(value, slope, offset, d), smoothstep(0.0f, 1.0f, opacity));
}
QVRT_FUNC float linear_pow(float value, float slope, float offset, QVRT_TransformDirection d, float opacity) {
  // Same easing as the log variant; offset is passed on but has no effect on the power curve.
  return mix(value, linear_pow(value, slope, offset, d), smoothstep(0.0f, 1.0f, opacity));
}

// Scale first, then shift: compression (0.5, 0.25) maps 0..1 to 0.25..0.75.
QVRT_FUNC float3 compress(float3 rgb, float2 compression) { return compression.x * rgb + compression.y; }

#endif
#endif
