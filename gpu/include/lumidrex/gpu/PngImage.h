#pragma once
// PNG files decoded with libpng, keeping their depth and channel count.

#include <cstdint>
#include <span>
#include <vector>

#include "lumidrex/core/Error.h"

namespace lumidrex {

// Rows top to bottom without padding; channels in R, G, B, A order; 16-bit samples in the
// machine's byte order.
struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;   // 1 grey, 3 RGB, 4 RGBA
  int bit_depth = 0;  // 8 or 16
  std::vector<std::uint8_t> pixels;

  std::size_t bytes_per_sample() const { return bit_depth == 16 ? 2 : 1; }
};

// Grey stays one channel (a transparent colour is ignored; 1, 2 and 4 bits become 8);
// grey with alpha becomes RGBA; RGB and palette images become RGB, or RGBA when the file
// names a transparent colour or palette entries; RGBA stays. Interlaced files are read whole.
// Fails with 400 and libpng's text for anything that is not a sound PNG, and for images of
// more than 2^20 pixels a side or 2^30 pixels in all.
expected<PngImage> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace lumidrex
