#include "lumidrex/film/ReducedPasses.h"

#include <algorithm>
#include <cmath>

namespace lumidrex {

TextureDesc working_desc(const TextureDesc& source, float basic_size, TextureDesc::PixelFormat format) {
  float s = basic_size / static_cast<float>(source.height);
  s = std::isnan(s) ? 1.0f : std::clamp(s, 0.0f, 1.0f);
  // A basic size of 0 or below still leaves one pixel to work on.
  const auto scaled = [s](std::uint64_t n) {
    return std::max<std::uint64_t>(static_cast<std::uint64_t>(static_cast<float>(n) * s), 1);
  };
  TextureDesc desc = source;
  desc.width = scaled(source.width);
  desc.height = scaled(source.height);
  desc.pixel_format = format;
  desc.mem_flags = TextureDesc::kDeviceOnly;
  return desc;
}

}  // namespace lumidrex
