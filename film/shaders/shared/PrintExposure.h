#ifndef LUMIDREX_SHADERS_SHARED_PRINT_EXPOSURE_H
#define LUMIDREX_SHADERS_SHARED_PRINT_EXPOSURE_H
// Print exposure: one curve v -> a v^b + c per whole stop from -3 to +3, in four families
// (contrast or normal model, with or without the analogue range limiter), blended between
// the two stops around the exposure.

#ifdef __OPENCL_VERSION__
#define QVRT_PRINT_TABLE __constant
#else
#define QVRT_PRINT_TABLE inline constexpr
#endif

typedef enum { QVRT_ContrastPrintModel = 100, QVRT_NormalPrintModel = 200 } QVRT_PrintExposureModel;

typedef struct {
  float a, b, c;
} QVRT_PrintExposureWeightsType;

// The range limiter's scale loss and black lift.
typedef struct {
  float scale_loss, black_lift;
} QVRT_PrintExposureProofWeightsType;

// Rows of the tables: row r serves the whole-stop exposure r - 3.
#define QVRT_PRINT_EXPOSURE_ROWS 7

// With the range limiter.
QVRT_PRINT_TABLE QVRT_PrintExposureWeightsType QVRT_PrintExposureContrastWeights[QVRT_PRINT_EXPOSURE_ROWS] = {
    {0.6838f, 3.058f, 0.02276f}, {0.8579f, 2.281f, 0.02686f}, {0.9322f, 1.593f, 0.02472f},
    {0.9869f, 1.0f, 0.004725f},  {1.027f, 0.6384f, -0.03297f}, {1.066f, 0.4477f, -0.07084f},
    {1.22f, 0.2479f, -0.2258f}};
QVRT_PRINT_TABLE QVRT_PrintExposureWeightsType QVRT_PrintExposureNormalWeights[QVRT_PRINT_EXPOSURE_ROWS] = {
    {0.9647f, 2.609f, 0.02078f}, {0.9676f, 2.007f, 0.01665f},   {0.9751f, 1.532f, 0.01114f},
    {1.0f, 1.0f, 0.0f},          {0.9958f, 0.7448f, -0.002207f}, {1.024f, 0.485f, -0.03509f},
    {1.169f, 0.2702f, -0.174f}};
// Without it.
QVRT_PRINT_TABLE QVRT_PrintExposureWeightsType QVRT_PrintExposureContrastFullRangeWeights[QVRT_PRINT_EXPOSURE_ROWS] = {
    {0.6503f, 2.619f, 0.0f}, {0.8853f, 2.148f, 0.0f}, {0.9461f, 1.489f, 0.0f}, {1.0f, 1.0f, 0.0f},
    {0.999f, 0.6845f, 0.0f}, {1.004f, 0.5129f, 0.0f}, {1.012f, 0.3574f, 0.0f}};
QVRT_PRINT_TABLE QVRT_PrintExposureWeightsType QVRT_PrintExposureNormalFullRangeWeights[QVRT_PRINT_EXPOSURE_ROWS] = {
    {0.9832f, 2.505f, 0.0f}, {0.9814f, 1.934f, 0.0f}, {0.9838f, 1.489f, 0.0f}, {1.0f, 1.0f, 0.0f},
    {0.9939f, 0.7486f, 0.0f}, {0.9923f, 0.5206f, 0.0f}, {1.008f, 0.365f, 0.0f}};

QVRT_PRINT_TABLE QVRT_PrintExposureProofWeightsType QVRT_PrintExposureProofWeights = {0.11403f, 0.0516f};

#ifndef __OPENCL_VERSION__
static_assert(sizeof(QVRT_PrintExposureModel) == 4, "the model crosses as a 32-bit integer");
#endif

#ifdef __OPENCL_VERSION__

typedef struct {
  float exposure;
  uint print_film_emulation;
  QVRT_PrintExposureModel model;
} QVRT_PrintExposureSolver;

QVRT_FUNC QVRT_PrintExposureSolver make_print_exposure_solver(float exposure, bool print_film_emulation,
                                                              QVRT_PrintExposureModel model) {
  QVRT_PrintExposureSolver solver;
  solver.exposure = exposure;
  solver.print_film_emulation = print_film_emulation ? 1u : 0u;
  solver.model = model;
  return solver;
}

// The curve of one row; any model other than the contrast model reads the normal tables.
QVRT_FUNC QVRT_PrintExposureWeightsType get_print_exposure_coeff(QVRT_PrintExposureSolver solver, int row) {
  const bool contrast = solver.model == QVRT_ContrastPrintModel;
  if (solver.print_film_emulation != 0u)
    return contrast ? QVRT_PrintExposureContrastWeights[row] : QVRT_PrintExposureNormalWeights[row];
  return contrast ? QVRT_PrintExposureContrastFullRangeWeights[row] : QVRT_PrintExposureNormalFullRangeWeights[row];
}

QVRT_FUNC float3 print_exposure_curve(QVRT_PrintExposureWeightsType w, float3 v) {
  return w.a * pow(v, (float3)(w.b)) + w.c;
}

// The whole stop toward zero weighs 1 - frac(|e|), the next stop away from zero the rest.
// Rows stay inside the tables: an exposure beyond +-3 stops reads the +-3 row (and one that
// is not a number, some row).
QVRT_FUNC float3 solve_print_exposure_value(QVRT_PrintExposureSolver solver, float3 v) {
  const float e = solver.exposure;
  const float whole = trunc(e);
  const int index = clamp((int)clamp(whole, -3.0f, 3.0f) + 3, 0, QVRT_PRINT_EXPOSURE_ROWS - 1);
  const int next = clamp(e >= 0.0f ? index + 1 : index - 1, 0, QVRT_PRINT_EXPOSURE_ROWS - 1);
  const float f = 1.0f - (fabs(e) - fabs(whole));
  const float3 y = print_exposure_curve(get_print_exposure_coeff(solver, index), v);
  const float3 z = print_exposure_curve(get_print_exposure_coeff(solver, next), v);
  const float3 result = z + (y - z) * f;
  if (solver.print_film_emulation == 0u) return result;
  return result * (1.0f - QVRT_PrintExposureProofWeights.scale_loss) + QVRT_PrintExposureProofWeights.black_lift;
}
QVRT_FUNC float solve_print_exposure_value(QVRT_PrintExposureSolver solver, float v) {
  return solve_print_exposure_value(solver, (float3)(v)).x;
}

#endif
#endif
