#pragma once
// Camera profile with its exposure compensation.

#include "lumidrex/state/CLutFile.h"

namespace lumidrex::states {

struct Camera {
  struct Exposure {
    bool enabled = true;
    float compensation = 0.f;  // stops, already divided by delim
    float min = -3.f;
    float max = 3.f;
    float delim = 4.f;
  };

  bool include = true;
  bool enabled = true;
  CLutFile profile;
  Exposure exposure;
};

}  // namespace lumidrex::states
