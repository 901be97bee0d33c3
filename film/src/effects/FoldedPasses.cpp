/*
 * Helpers for passes that resample a source to another size: format checks, the size of a
 * per-group source tile, and precomputed sample positions.
 */
#include "FoldedPasses.h"

#include <cmath>
#include <vector>

namespace lumidrex {

bool folds_pixel_format(TextureDesc::PixelFormat format) {
  return format == TextureDesc::PixelFormat::half_float || format == TextureDesc::PixelFormat::float32;
}

std::int32_t half_flag(TextureDesc::PixelFormat format) {
  return format == TextureDesc::PixelFormat::half_float ? 1 : 0;
}

std::uint64_t source_tile_bytes(const Function& f, const CommandEncoder::Size& size, const TextureHolder& source,
                                std::int32_t& tile_w, std::int32_t& tile_h) {
  const ComputeSize grid = f.compute_size(size);
  // The span of positions of a group's items, the filters' reach and a texel for rounding.
  const auto span = [](std::uint64_t items, std::uint64_t from, std::uint64_t to) {
    const double ratio = to > 1 ? static_cast<double>(from - 1) / static_cast<double>(to - 1) : 0.0;
    // For 16 items scaling 1000 texels to 2000, the ratio is about 0.5, so ceil(7.5) + 5 gives 13.
    // Both sizes must be at least 1, since the subtractions are unsigned.
    return static_cast<std::int32_t>(std::ceil(static_cast<double>(items - 1) * ratio)) + 5;
  };
  tile_w = span(grid.local_width, source.get_width(), size.width);
  tile_h = span(grid.local_height, source.get_height(), size.height);
  const std::uint64_t bytes = static_cast<std::uint64_t>(tile_w) * static_cast<std::uint64_t>(tile_h) * 16;
  if (bytes <= (std::uint64_t{512} << 10)) return bytes;
  // Tiles over 512 KiB are dropped: zero dimensions signal this to the caller, while the returned
  // size stays at one 16-byte texel.
  tile_w = tile_h = 0;  // every texel read from the image
  return 16;
}

std::shared_ptr<MemoryHolder> sample_positions(const void* command_queue, std::uint64_t from_w, std::uint64_t from_h,
                                               std::uint64_t to_w, std::uint64_t to_h) {
  std::vector<float> positions;
  positions.reserve(to_w + to_h);
  const auto axis = [&](std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t i = 0; i < to; ++i) {
      const float coord = to > 1 ? static_cast<float>(i) / static_cast<float>(to - 1) : 0.0f;
      positions.push_back(coord * static_cast<float>(from - 1));
    }
  };
  // Column positions come first, so row positions start at index to_w. Going from 5 texels to 3
  // yields 0, 2 and 4, with both edges hit exactly.
  axis(from_w, to_w);
  axis(from_h, to_h);
  return MemoryHolder::Make(command_queue, positions.data(), positions.size() * sizeof(float), TextureDesc::kReadOnly);
}

}  // namespace lumidrex
