#pragma once
// Reading and making PNG files in tests, through OpenCV and a plain chunk walk.

#include <cstdint>
#include <opencv2/imgcodecs.hpp>
#include <span>
#include <string>
#include <vector>

namespace lumidrex::test {

// The image as OpenCV reads it, unchanged (BGR or BGRA, 8 or 16 bits); empty when it fails.
inline cv::Mat decode(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  return cv::imdecode(cv::Mat(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<std::uint8_t*>(bytes.data())),
                      cv::IMREAD_UNCHANGED);
}

inline std::vector<std::uint8_t> encode_png(const cv::Mat& image) {
  std::vector<std::uint8_t> bytes;
  cv::imencode(".png", image, bytes);
  return bytes;
}

inline std::uint32_t big_endian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

struct PngLayout {
  std::vector<std::string> chunks;  // types in file order
  int colour_type = -1;
  int bit_depth = -1;
  int interlace = -1;
  std::uint32_t phys_x = 0, phys_y = 0;
  int phys_unit = -1;
};

// Walks the chunks after the signature; stops at a chunk that runs past the end.
inline PngLayout png_layout(std::span<const std::uint8_t> bytes) {
  PngLayout layout;
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const std::uint32_t length = big_endian(&bytes[at]);
    if (at + 12 + length > bytes.size()) break;
    const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    const std::uint8_t* data = &bytes[at + 8];
    if (type == "IHDR") {
      layout.bit_depth = data[8];
      layout.colour_type = data[9];
      layout.interlace = data[12];
    } else if (type == "pHYs") {
      layout.phys_x = big_endian(data);
      layout.phys_y = big_endian(data + 4);
      layout.phys_unit = data[8];
    }
    layout.chunks.push_back(type);
    at += 12 + length;
  }
  return layout;
}

}  // namespace lumidrex::test
