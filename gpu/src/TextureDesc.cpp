/*
 * Holds the process-wide default pixel formats, which are mutable, and the size of one channel in
 * each format.
 */
#include "lumidrex/gpu/TextureDesc.h"

namespace lumidrex {

std::array<TextureDesc::PixelFormat, 3> default_pixel_format = {
    TextureDesc::PixelFormat::float32, TextureDesc::PixelFormat::float32, TextureDesc::PixelFormat::float32};
TextureDesc::PixelFormat default_work_pixel_format = TextureDesc::PixelFormat::half_float;

std::uint64_t bytes_per_channel(TextureDesc::PixelFormat format) {
  switch (format) {
    case TextureDesc::PixelFormat::half_float: return 2;
    case TextureDesc::PixelFormat::float32: return 4;
    case TextureDesc::PixelFormat::uint8: return 1;
    case TextureDesc::PixelFormat::uint16: return 2;
    case TextureDesc::PixelFormat::uint32: return 4;
  }
  // Reached only by a value outside the enum; data_length() then yields 0 and load_vector()
  // refuses the data.
  return 0;
}

}  // namespace lumidrex
