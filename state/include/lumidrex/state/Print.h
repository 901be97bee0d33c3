#pragma once
// Print stage: print medium, exposure and contrast, colour head and toning.

#include <cstdint>

#include "lumidrex/state/ColorHead.h"
#include "lumidrex/state/FilmProfile.h"
#include "lumidrex/state/SplitToning.h"

namespace lumidrex::states {

struct Print {
  bool include = true;
  bool enabled = true;
  bool cineon_print_space = false;
  FilmProfile print_media = print_media_default();
  float print_density = 4.f;  // density parameter of the print contrast curve
  float exposure = 0.f;       // stops
  RangeValue tonal_contrast{0.f, -50.f, 50.f, -0.5f, 0.5f};
  RangeValue color_density{0.f, -100.f, 100.f, -1.f, 1.f};
  RangeValue saturation{100.f, 0.f, 100.f, 0.f, 1.f};
  bool print_film_emulation = false;  // "Analogue Range Limiter"
  std::int32_t print_model = 200;     // 100 contrast model, 200 normal model
  ColorHead color_head;
  SplitToning toning;

 private:
  static FilmProfile print_media_default() {
    FilmProfile media;
    media.compression_enabled = false;
    return media;
  }
};

}  // namespace lumidrex::states
