#pragma once
// Per-frame movement of the frame in the gate.

#include <cstdint>

#include "lumidrex/state/TimeCurve.h"

namespace lumidrex::states {

struct GateWeave {
  bool include = false;
  bool enabled = false;
  bool auto_zoom = true;  // zoom in so that the moving frame keeps the gate filled
  std::int32_t period = 3;
  std::int32_t length = 24;
  // Current movement, written by the per-frame animation.
  float scale = 1.f;
  float translate_x = 0.f;
  float translate_y = 0.f;
  float angle = 0.f;
  TimeCurve translate_curve_x{{10.f, 0.f, 100.f, 0.f, 0.0025f}};
  TimeCurve translate_curve_y{{10.f, 0.f, 100.f, 0.f, 0.0025f}};
  TimeCurve rotate{{5.f, 0.f, 100.f, 0.f, 0.01f}};
  RangeValue impact{100.f, 0.f, 100.f, 0.f, 1.f};
};

}  // namespace lumidrex::states
