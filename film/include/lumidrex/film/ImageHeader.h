#pragma once
// The size of an encoded image without decoding its pixels.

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
// inflating its data; any other format is decoded. Fails with 300 when the bytes are no
// image that the texture reader takes, 400 with the text of a decoder exception.
expected<ImageSize> read_image_size(std::span<const std::uint8_t> bytes);

}  // namespace lumidrex
