#pragma once
// Choices that the LUT export applies to the tools before it renders.

#include <cstdint>

namespace lumidrex::states {

struct Export {
  struct Options {
    std::int32_t resolution = 1;  // index into the LUT size list: 0 is 17, 1 is 33, 2 is 65 points
  };
  struct Enabled {
    bool grain = false;
    bool bloom = false;
    bool halation = false;
    bool vignette = false;
    bool film_damage = false;
    bool auto_expand = false;
    bool film_breath = false;
    bool gate_weave = false;
    bool overscan = false;
    bool camera_profile = true;
    bool film_compression = true;
    bool developer = true;
  };

  Options options;
  Enabled enabled;
};

// Points per axis of the exported LUT for options.resolution; 0 for an unknown index.
constexpr int export_lut_points(std::int32_t resolution) {
  switch (resolution) {
    case 0: return 17;
    case 1: return 33;
    case 2: return 65;
    default: return 0;
  }
}

}  // namespace lumidrex::states
