#ifndef LUMIDREX_SHADERS_SHARED_HALATION_H
#define LUMIDREX_SHADERS_SHARED_HALATION_H
// Device helpers of the light-spreading effects (halation, bloom).
#ifdef __OPENCL_VERSION__

// x^e for e > 0 through exp2 and log2; 0 where x <= 0 (no NaN from a negative base).
QVRT_FUNC float pow_positive(float x, float e) { return x > 0.0f ? exp2(e * log2(x)) : 0.0f; }
QVRT_FUNC float4 pow_positive(float4 x, float e) {
  return select((float4)(0.0f), exp2(e * log2(x)), isgreater(x, (float4)(0.0f)));
}

// u^2 (3 - 2u) with u = clamp((x - e0) / (e1 - e0), 0, 1), per component, for edges in
// either order; equal edges make a step at e0.
QVRT_FUNC float4 smoothstep_span(float e0, float e1, float4 x) {
  if (e1 == e0) return select((float4)(0.0f), (float4)(1.0f), isgreaterequal(x, (float4)(e0)));
  const float4 u = clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return u * u * (3.0f - 2.0f * u);
}

#endif
#endif
