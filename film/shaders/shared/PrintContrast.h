#ifndef LUMIDREX_SHADERS_SHARED_PRINT_CONTRAST_H
#define LUMIDREX_SHADERS_SHARED_PRINT_CONTRAST_H
// Print contrast around mid-grey: a stretch faded out toward black and white by the print
// density, or a flattening toward a lifted curve for negative contrasts.
#ifdef __OPENCL_VERSION__

typedef struct {
  float contrast;
  float print_density;
} QVRT_PrintContrastSolver;

// Positive contrasts act twice as strongly as negative ones.
QVRT_FUNC QVRT_PrintContrastSolver make_print_contrast_solver(float contrast, float print_density) {
  QVRT_PrintContrastSolver solver;
  solver.contrast = contrast > 0.0f ? 2.0f * contrast : contrast;
  solver.print_density = print_density;
  return solver;
}

QVRT_FUNC float3 _QVRT_HighContrastValue_(float3 v, float k, float p) {
  const float3 w = (v - 0.5f) * (k + 1.0f) + 0.5f;
  const float3 fade = select(pow(1.0f - v, (float3)(1.0f / p)), pow(v, (float3)(1.0f / p)), isless(w, (float3)(0.5f)));
  return v + (w - v) * fade;
}

QVRT_FUNC float3 _QVRT_LowContrastValue_(float3 v, float k, float p) {
  const float low = k, high = 1.0f - k;
  const float3 r = (pow(v, (float3)(1.0f / p)) - low) / (high - low);
  return v + (r - v) * fabs(k);
}

QVRT_FUNC float3 solve_print_contrast_value(QVRT_PrintContrastSolver solver, float3 v) {
  const float k = solver.contrast, p = solver.print_density;
  const float3 result = k >= 0.0f ? _QVRT_HighContrastValue_(v, k, p) : _QVRT_LowContrastValue_(v, k, p);
  return clamp(result, 0.0f, 1.0f);
}
QVRT_FUNC float solve_print_contrast_value(QVRT_PrintContrastSolver solver, float v) {
  return solve_print_contrast_value(solver, (float3)(v)).x;
}

#endif
#endif
