#pragma once
// Colour checker tool record; carried by the state, never written.

#include <cstdint>

namespace lumidrex::states {

struct ColorChecker {
  bool include = false;
  bool enabled = false;
  std::int32_t chart = 0;  // index into the colour chart list
};

}  // namespace lumidrex::states
