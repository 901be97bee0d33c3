#pragma once
// The host's images and the textures of a render: checked before any transfer, moved whole
// when their rows are packed, row by row (through a packed copy) when they are not, and written
// back only where the output's bounds meet the source's.

#include <cstdint>
#include <memory>
#include <vector>

#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/RgbaStream.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/ofx/api/Core.h"

namespace OFX {
class Image;
}

namespace lumidrex::ofx {

// One host image of 32-bit float RGBA pixels. Row y (from bounds.y1) starts at
// data + y * row_bytes; data is host memory, or a cl_mem buffer of the host's context.
struct HostFrame {
  void* data = nullptr;
  OfxRectI bounds{0, 0, 0, 0};
  long row_bytes = 0;
  bool device = false;

  static HostFrame of(const OFX::Image& image, bool device);
  std::uint64_t width() const { return static_cast<std::uint64_t>(bounds.x2 - bounds.x1); }
  std::uint64_t height() const { return static_cast<std::uint64_t>(bounds.y2 - bounds.y1); }
  bool packed() const { return row_bytes == static_cast<long>(width() * 16); }
};

// Raises RenderFailure unless the frame can be transferred on command_queue: pixel data, non-empty
// bounds, rows of at least width x 16 bytes (positive for a buffer), and a buffer of the queue's
// context that holds every row. role names the image in the text ("source", "output").
void check_frame(const void* command_queue, const HostFrame& frame, const char* role);

// The source frame as a 2D RGBA texture of its size, float or half float.
class Image2Texture {
 public:
  Image2Texture(const void* command_queue, const HostFrame& frame, bool half_float, const std::string& kernel_name,
                bool wait_until_completed, const std::string& library_path);
  const std::shared_ptr<TextureHolder>& get_texture() const { return texture_; }

 private:
  std::shared_ptr<MemoryHolder> staging_;
  std::shared_ptr<TextureHolder> texture_;
};

// Writes a texture that holds the pixels of texture_bounds into the output frame, where the
// two bounds meet; nothing outside the output's bounds is written.
class ImageFromTexture {
 public:
  ImageFromTexture(const void* command_queue, const HostFrame& frame, const std::shared_ptr<TextureHolder>& texture,
                   const OfxRectI& texture_bounds, bool half_float, const std::string& kernel_name,
                   bool wait_until_completed, const std::string& library_path);

 private:
  std::shared_ptr<MemoryHolder> staging_;
};

}  // namespace lumidrex::ofx
