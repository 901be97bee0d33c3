#pragma once
// False-colour analysis overlay.

namespace lumidrex::states {

struct FalseColors {
  bool include = true;
  bool enabled = false;
  bool scale_enabled = true;
};

}  // namespace lumidrex::states
