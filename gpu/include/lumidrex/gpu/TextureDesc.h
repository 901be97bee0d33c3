#pragma once
// Description of a device image, and the process-wide pixel-format defaults.

#include <array>
#include <cstdint>
#include <string>

namespace lumidrex {

struct TextureDesc {
  enum class PixelFormat : std::uint32_t { half_float = 0, float32 = 1, uint8 = 2, uint16 = 3, uint32 = 4 };
  enum class Type : std::uint32_t { texture1d = 0, texture2d = 1, texture3d = 2 };
  // Memory flags.
  static constexpr std::uint32_t kReadWrite = 1;
  static constexpr std::uint32_t kWriteOnly = 2;
  static constexpr std::uint32_t kReadOnly = 4;
  static constexpr std::uint32_t kDeviceOnly = 8;  // work textures and host-inaccessible buffers

  std::uint64_t width = 0;
  std::uint64_t height = 1;
  std::uint64_t depth = 1;
  std::uint64_t channels = 4;
  PixelFormat pixel_format = PixelFormat::float32;
  Type type = Type::texture2d;
  std::uint32_t mem_flags = kReadWrite;
  std::string label;  // for diagnostics only

  // The label takes no part.
  bool operator==(const TextureDesc& other) const {
    return width == other.width && height == other.height && depth == other.depth && channels == other.channels &&
           pixel_format == other.pixel_format && type == other.type && mem_flags == other.mem_flags;
  }
  bool operator!=(const TextureDesc& other) const { return !(*this == other); }
};

// Bytes per channel of a pixel format; 0 for a value outside the enumeration.
std::uint64_t bytes_per_channel(TextureDesc::PixelFormat format);

// Pixel format of new textures by type (1D, 2D, 3D); written only before GPU work starts.
extern std::array<TextureDesc::PixelFormat, 3> default_pixel_format;
// Pixel format of the work textures of multi-pass kernels (half float unless changed).
extern TextureDesc::PixelFormat default_work_pixel_format;

}  // namespace lumidrex
