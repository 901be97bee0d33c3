/*
 * Converts between the two sides of a log curve that has a straight segment below a break point.
 * Each direction first turns the parameter record into ready-made coefficients, then evaluates
 * both the curve and the straight piece for a value and selects one. The float4 wrappers derive
 * the coefficients once and share them among four channels.
 */
#ifndef LUMIDREX_GPU_KERNELS_STREAM_LOG_H
#define LUMIDREX_GPU_KERNELS_STREAM_LOG_H
// Log step of a stream colour space. Forward: log side to linear side.

#ifdef __OPENCL_VERSION__

#include "lumidrex/core/kernels/types.h"
#include "lanes.h"

// Coefficients of the forward step, derived once per call.
typedef struct {
  float m_kinv;
  float m_minuskb;
  float m_minusb;
  float m_minv;
  float m_linsinv;
  float m_minuslino;
  // Compared with the input before conversion, so it is a log side value, whereas m_linb is a
  // linear side one. The two must mark the same point, or values near it go out by one piece and
  // return by the other.
  float log_side_break;
} QVRT_forward_m_params;

// Coefficients of the inverse step, derived once per call.
typedef struct {
  float m_m;
  float m_b;
  float m_klog;
  float m_kb;
  float m_linb;
  float m_linearSlope;
  float m_linearOffset;
} QVRT_inverse_m_params;

// The three slopes are divisors and must not be zero; the enabled flag is not tested here but by
// transform_channel.
static inline QVRT_forward_m_params log_forward_m_params(QVRT_LogParameters p) {
  QVRT_forward_m_params m;
  m.m_kinv = p.log2_base / p.log_side_slope;
  m.m_minuskb = -p.log_side_offset;
  m.m_minusb = -p.lin_side_offset;
  m.m_minv = 1.0f / p.lin_side_slope;
  m.m_linsinv = 1.0f / p.linear_slope;
  m.m_minuslino = -p.linear_offset;
  m.log_side_break = p.log_side_break;
  return m;
}

static inline QVRT_inverse_m_params log_inverse_m_params(QVRT_LogParameters p) {
  QVRT_inverse_m_params m;
  m.m_m = p.lin_side_slope;
  m.m_b = p.lin_side_offset;
  // Reciprocal of m_kinv. With log2_base 1, log_side_slope 0.25, log_side_offset 0.5,
  // lin_side_slope 1 and lin_side_offset 0, linear 4 gives 2 * 0.25 + 0.5 = 1, and forward gives
  // (1 - 0.5) * 4 = 2, then 2^2 = 4.
  m.m_klog = p.log_side_slope / p.log2_base;
  m.m_kb = p.log_side_offset;
  m.m_linb = p.lin_side_break;
  m.m_linearSlope = p.linear_slope;
  m.m_linearOffset = p.linear_offset;
  return m;
}

// For one value and for a run (lanes.h). The logarithm never sees a value below the smallest
// normal float.
#define QVRT_LOG_CHANNEL(T)                                                                    \
  QVRT_FUNC T apply_log_forward_x(T x, QVRT_forward_m_params m) {                              \
    const T t = (x + m.m_minuskb) * m.m_kinv;                                                  \
    const T v = lane_exp2(t);                                                                       \
    return select((v + m.m_minusb) * m.m_minv, m.m_linsinv * (x + m.m_minuslino), x < m.log_side_break); \
  }                                                                                            \
  QVRT_FUNC T apply_log_inverse_x(T x, QVRT_inverse_m_params m) {                              \
    const T v = fmax(x * m.m_m + m.m_b, FLT_MIN);                                              \
    return select(log2(v) * m.m_klog + m.m_kb, m.m_linearSlope * x + m.m_linearOffset, x < m.m_linb); \
  }
// An input equal to the break takes the curve, since the comparison is strict.
QVRT_LOG_CHANNEL(float)
QVRT_LOG_CHANNEL(Lanes)
#undef QVRT_LOG_CHANNEL

static inline float4 apply_log_forward(float4 c, QVRT_LogParameters p) {
  const QVRT_forward_m_params m = log_forward_m_params(p);
  return (float4)(apply_log_forward_x(c.x, m), apply_log_forward_x(c.y, m), apply_log_forward_x(c.z, m),
                  apply_log_forward_x(c.w, m));
}

static inline float4 apply_log_inverse(float4 c, QVRT_LogParameters p) {
  const QVRT_inverse_m_params m = log_inverse_m_params(p);
  return (float4)(apply_log_inverse_x(c.x, m), apply_log_inverse_x(c.y, m), apply_log_inverse_x(c.z, m),
                  apply_log_inverse_x(c.w, m));
}

#endif  // __OPENCL_VERSION__
#endif
