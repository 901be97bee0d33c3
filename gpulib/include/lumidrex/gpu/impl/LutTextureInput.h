#pragma once
// The texture-input part of the LUT inputs: encoded images (decoded by OpenCV) and pixel data
// become a texture on a command queue. A load that fails keeps the previous texture.
// Stands in for the general texture input until the LUT inputs derive from it.

#include <cstdint>
#include <memory>
#include <vector>

#include "lumidrex/core/Error.h"
#include "lumidrex/gpu/TextureDesc.h"

namespace lumidrex {

struct TextureHolder;

namespace impl {

class LutTextureInput {
 public:
  explicit LutTextureInput(const void* command_queue,
                           TextureDesc::PixelFormat pixel_format = TextureDesc::PixelFormat::float32);
  virtual ~LutTextureInput();

  virtual std::shared_ptr<TextureHolder>& get_texture() { return texture_; }
  virtual const std::shared_ptr<TextureHolder>& get_texture() const { return texture_; }

  // Decoded unchanged (alpha and 16-bit kept), converted to four channels of the pixel format:
  // 8-bit to float scales by 1/256, 16-bit by 1/65536 (white is not 1). 300 for an unsupported
  // depth or channel count, 400 with OpenCV's text for bytes that do not decode.
  virtual Error load_from_image(const void* bytes, std::uint64_t length);
  virtual Error load_from_image(const std::vector<std::uint8_t>& bytes);
  // Refused with 300: only the cube input takes raw LUT entries.
  virtual Error load_lut(const float* data, std::uint64_t size);
  virtual Error load_lut(const std::vector<float>& data, std::uint64_t size);
  // width x height x depth pixels of four channels of the pixel format, rows first; a texture
  // of type 3D when depth >= 2, else 1D when height is 1, else 2D.
  virtual Error load_from_data(const void* pixels, std::uint64_t width, std::uint64_t height);
  virtual Error load_from_data(const void* pixels, std::uint64_t width, std::uint64_t height, std::uint64_t depth);
  virtual Error load_from_data(const std::vector<float>& pixels, std::uint64_t width, std::uint64_t height);
  virtual Error load_from_data(const std::vector<float>& pixels, std::uint64_t width, std::uint64_t height,
                               std::uint64_t depth);

  const void* get_command_queue() const { return command_queue_; }
  TextureDesc::PixelFormat get_pixel_format() const { return pixel_format_; }

 private:
  const void* command_queue_;
  TextureDesc::PixelFormat pixel_format_;
  std::shared_ptr<TextureHolder> texture_;
};

}  // namespace impl
}  // namespace lumidrex
