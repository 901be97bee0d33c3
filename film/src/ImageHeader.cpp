/*
 * Reads an image's size from the start of a PNG file without decoding pixels. read_image_size
 * checks the signature, then read_png_header checks the first chunk's length, type, checksum and
 * fields before returning width and height.
 */
#include "lumidrex/film/ImageHeader.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace lumidrex {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kIhdrLength = 13;

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::uint32_t big_endian(const std::uint8_t* p) {
  // Widening before the shift matters: a byte of 0x80 or more shifted by 24 as int would reach the
  // sign bit.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool valid_depth(std::uint8_t colour_type, std::uint8_t depth) {
  switch (colour_type) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

Error unreadable(const char* what) { return Error(ErrorCode::not_supported_format, format_error("%s", what)); }

expected<ImageSize> read_png_header(std::span<const std::uint8_t> bytes) {
  // Signature, then the first chunk: length, type, 13 data bytes, CRC.
  if (bytes.size() < kPngSignature.size() + 8 + kIhdrLength + 4) return unexpected(unreadable("PNG file too short"));
  // The size check guarantees 8 + 8 + 13 + 4 = 33 bytes, which covers all the fixed offsets below.
  const std::uint8_t* chunk = bytes.data() + kPngSignature.size();
  if (big_endian(chunk) != kIhdrLength || std::string_view(reinterpret_cast<const char*>(chunk + 4), 4) != "IHDR")
    return unexpected(unreadable("PNG file without IHDR chunk"));
  // The checksum covers type and data but not the length: 17 bytes from chunk + 4, with the stored
  // value at chunk + 21.
  if (crc32({chunk + 4, 4 + kIhdrLength}) != big_endian(chunk + 8 + kIhdrLength))
    return unexpected(unreadable("PNG IHDR chunk damaged"));
  const std::uint8_t* ihdr = chunk + 8;
  const std::uint32_t width = big_endian(ihdr);
  const std::uint32_t height = big_endian(ihdr + 4);
  const bool valid = width > 0 && height > 0 && width <= 0x7fffffffu && height <= 0x7fffffffu &&
                     valid_depth(ihdr[9], ihdr[8]) && ihdr[10] == 0 && ihdr[11] == 0 && ihdr[12] <= 1;
  if (!valid) return unexpected(unreadable("PNG IHDR chunk invalid"));
  // The last value is 4 whatever the file's colour type.
  return ImageSize{width, height, 4};
}

}  // namespace

expected<ImageSize> read_image_size(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return unexpected(unreadable("empty image buffer"));
  if (bytes.size() < kPngSignature.size() || !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin()))
    return unexpected(unreadable("image is not a PNG file"));
  return read_png_header(bytes);
}

}  // namespace lumidrex
