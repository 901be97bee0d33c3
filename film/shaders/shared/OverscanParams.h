#ifndef LUMIDREX_SHADERS_SHARED_OVERSCAN_PARAMS_H
#define LUMIDREX_SHADERS_SHARED_OVERSCAN_PARAMS_H
// The parameter record of one kernel_lumidrex_overscan launch, shared by the host and the
// OpenCL program. Pairs are two plain floats, so every field is 32-bit aligned and the record
// is 68 bytes on both sides (a device float2 would align it to 72).

#ifndef __OPENCL_VERSION__
#include <cstddef>
#endif

typedef struct {
  float x;
  float y;
} QVRT_Point2;

// Offsets of the four gate pieces; not read by the kernel.
typedef struct {
  QVRT_Point2 l_offset;
  QVRT_Point2 r_offset;
  QVRT_Point2 t_offset;
  QVRT_Point2 b_offset;
} gate_t;

typedef struct {
  QVRT_Point2 l_offset;  // y: vertical offset of the left strip, in output heights
  QVRT_Point2 r_offset;  // x: start of the right strip in output widths; y: as l_offset
  float left_opacity;    // 0 hides the left strip
  float right_opacity;   // 0 hides the right strip
  float exposure;        // stops applied to the whole layer
  float pad;
} perforation_t;

typedef struct {
  gate_t gate;
  perforation_t perforation;
  float opacity;  // of every piece
} overscan_params_t;

#ifndef __OPENCL_VERSION__
static_assert(sizeof(QVRT_Point2) == 8, "a pair crosses as two floats");
static_assert(sizeof(gate_t) == 32 && sizeof(perforation_t) == 32, "parts of the overscan record");
static_assert(sizeof(overscan_params_t) == 68, "the overscan record crosses as 68 bytes");
static_assert(offsetof(overscan_params_t, perforation) == 32, "perforation part at 32");
static_assert(offsetof(overscan_params_t, perforation) + offsetof(perforation_t, r_offset) == 40, "r_offset at 40");
static_assert(offsetof(overscan_params_t, perforation) + offsetof(perforation_t, left_opacity) == 48,
              "left_opacity at 48");
static_assert(offsetof(overscan_params_t, perforation) + offsetof(perforation_t, exposure) == 56, "exposure at 56");
static_assert(offsetof(overscan_params_t, opacity) == 64, "opacity at 64");

// The record every launch starts from: offsets 0, both strips and every piece fully opaque,
// exposure 0.
inline overscan_params_t default_overscan_params() {
  overscan_params_t p{};
  p.perforation.left_opacity = 1.0f;
  p.perforation.right_opacity = 1.0f;
  p.opacity = 1.0f;
  return p;
}
#endif

#endif
