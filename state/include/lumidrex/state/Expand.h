#pragma once
// Black and white point expansion.

#include <cstdint>

#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct Expand {
  struct Value {
    std::int32_t mode = 0;  // colour mode: 0 "Normal", 1 "Luma"
    float impact = 1.f;
  };
  struct Clipping {
    float low = 0.001f;
    float high = 0.001f;
  };

  bool include = true;
  bool enabled = true;
  bool auto_enabled = false;
  Cut blacks{0.f, -20.f, 30.f};
  Cut whites{100.f, 30.f, 120.f};
  Value value;
  Clipping clipping;  // margins of the automatic expand
};

}  // namespace lumidrex::states
