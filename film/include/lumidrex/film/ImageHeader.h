#pragma once
// The size of a PNG image without decoding its pixels.

#include <cstdint>
#include <span>

#include "lumidrex/core/Error.h"

namespace lumidrex {

struct ImageSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t channels = 0;  // after the conversion to RGBA: always 4
};

// A PNG file is read from its signature and IHDR chunk (CRC and fields checked) without
// inflating its data. Fails with 300 for any other bytes: the texture reader takes PNG only.
expected<ImageSize> read_image_size(std::span<const std::uint8_t> bytes);

}  // namespace lumidrex
