#pragma once
// Frames as the host keeps them: 32-bit float RGBA, rows bottom-up as OpenFX addresses them
// (row 0 is the bottom row), and their image files.

#include <filesystem>
#include <string>
#include <vector>

namespace lumidrex::ofxhost {

struct HostImage {
  int width = 0;
  int height = 0;
  std::vector<float> pixels;  // (y * width + x) * 4, y = 0 at the bottom

  HostImage() = default;
  HostImage(int w, int h, float fill = 0.0f)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, fill) {}
  float* at(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  const float* at(int x, int y) const { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  bool empty() const { return width <= 0 || height <= 0; }
};

// Reads any file OpenCV reads: 8- and 16-bit values are scaled to 0..1, grey and RGB get an
// opaque alpha, the top row of the file becomes the top row of the frame. Raises
// std::runtime_error when the file cannot be read.
HostImage read_image(const std::filesystem::path& path);

// .tif/.tiff: 32-bit float; .png: 16-bit; any other extension: 8-bit (values clamped to
// 0..1 and rounded for the integer forms). Raises std::runtime_error on failure.
void write_image(const HostImage& image, const std::filesystem::path& path);

}  // namespace lumidrex::ofxhost
