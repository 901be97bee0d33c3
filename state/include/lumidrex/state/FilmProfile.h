#pragma once
// Film negative profile; also the print medium of the print stage.

#include "lumidrex/state/CLutFile.h"
#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct FilmProfile {
  bool include = true;
  bool enabled = true;
  bool compensate_paper = false;
  float iso_index = 0.f;  // push/pull in stops
  RangeValue opacity{100.f, 0.f, 100.f, 0.f, 1.f};  // never written
  bool compression_enabled = true;
  RangeValue compression_impact{100.f, 0.f, 100.f, 0.f, 1.f};
  CLutFile profile;
};

}  // namespace lumidrex::states
