#pragma once
// Reference to one embedded constant 3D table (edge size, channels, first float).

#include <cstdint>

namespace lumidrex {

struct LutDataRef {
  std::uint32_t present = 0;  // 0 means "no table"
  std::uint32_t size = 1;
  std::uint32_t channels = 4;
  const float* data = placeholder();

  // Zero-filled stand-in that references without a table point at.
  static const float* placeholder() {
    static const float zeros[4] = {0.f, 0.f, 0.f, 0.f};
    return zeros;
  }
};

}  // namespace lumidrex
