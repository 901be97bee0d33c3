#pragma once
// Film grain.

#include <cstdint>

#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct Grain {
  struct CanvasSize {
    float width = 5200.f;
    float height = 3100.f;
  };

  bool include = true;
  bool enabled = true;
  CanvasSize canvas_size;
  RangeValue scale{1.f, 1.f, 48.f, 1.f, 2.5f};
  RangeTriple amount{20.f, 0.f, 100.f};
  RangeTriple shadows{50.f, 0.f, 100.f};
  RangeTriple midtones{75.f, 0.f, 100.f};
  RangeTriple highlights{50.f, 0.f, 100.f};
  RangeTriple color{50.f, 0.f, 100.f};
  // min 100, max 0: a higher value maps to a smaller output.
  RangeValue resolution_factor{75.f, 100.f, 0.f, 0.1f, 16.f};
  float cluster_size = 1.6f;
  float rotation = 1.f;
  bool is_colored = true;
  bool is_clustered = true;
  std::int32_t resolution_type = 0;  // 0 "Negative", 1 "Positive"
  std::int32_t type = 0;             // 0 film grain, 1 noise (scan) grain
};

}  // namespace lumidrex::states
