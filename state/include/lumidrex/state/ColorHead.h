#pragma once
// Colour head of the print stage.

#include <cstdint>

#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct ColorHead {
  struct Blending {
    std::int32_t mode = 0;
    RangeValue opacity{100.f, 0.f, 100.f, 0.f, 1.f};
  };

  bool include = true;
  bool enabled = false;
  RangeValue yellow{0.f, -50.f, 50.f, -1.f, 1.f};
  RangeValue magenta{0.f, -50.f, 50.f, -1.f, 1.f};
  RangeValue cyan{0.f, -50.f, 50.f, -1.f, 1.f};
  RangeValue preserve_exposure{100.f, 0.f, 100.f, 0.f, 1.f};
  Blending blending;
  bool preserve_density = false;
  bool colors_gang = false;  // the three sliders move together
};

}  // namespace lumidrex::states
