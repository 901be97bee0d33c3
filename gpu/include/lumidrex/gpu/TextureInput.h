#pragma once
// Textures from PNG images or raw RGBA pixels.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/core/Error.h"
#include "lumidrex/gpu/TextureDesc.h"
#include "lumidrex/gpu/TextureIO.h"

namespace lumidrex {

namespace impl {
class TextureInput;
}

// Every load returns an Error and throws nothing: 0 on success (the texture is replaced),
// 300 for an unsupported depth or channel count, a refused operation or no texture, 400
// with the text of a decoder or texture exception. A failed load keeps the last texture.
class TextureInput : public TextureIO {
 public:
  explicit TextureInput(const void* command_queue,
                        TextureDesc::PixelFormat pixel_format = TextureDesc::PixelFormat::float32);
  TextureInput(const TextureInput&) = delete;
  TextureInput& operator=(const TextureInput&) = delete;

  // Empty until a load succeeds.
  const std::shared_ptr<TextureHolder>& get_texture() const override;
  std::shared_ptr<TextureHolder>& get_texture() override;

  // PNG bytes, decoded unchanged (alpha and 16-bit depth kept, see decode_png) into RGBA of
  // the input's pixel format: 8-bit values reach a float texture as value / 256, 16-bit ones
  // as value / 65536; grey and RGB become RGBA (opaque alpha where there was none). Other
  // image formats fail with 400, as does a damaged PNG.
  virtual Error load_from_image(const std::uint8_t* bytes, std::size_t length);
  virtual Error load_from_image(const std::vector<std::uint8_t>& bytes);
  // Decodes and converts as above without making a texture: all bytes of the converted
  // RGBA image (4 x bytes per channel of the pixel format per pixel), width, height and
  // channels (4). The outputs are 0 (and the pixels untouched) when it fails.
  virtual Error decode_image(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& pixels,
                             std::uint64_t& width, std::uint64_t& height, std::uint64_t& channels);
  // LUT files are not read: refused with 300.
  virtual Error load_lut_file(const std::string& path);
  // Raw LUT entries: refused with 300 here (a cube LUT input takes them).
  virtual Error load_lut(const float* data, std::uint64_t lut_size);
  // Pixels: width x height x depth of 4 channels in the input's pixel format, rows first.
  // Type 3D when depth >= 2, else 1D when height is 1, else 2D.
  virtual Error load_from_data(const void* pixels, std::uint64_t width, std::uint64_t height);
  virtual Error load_from_data(const void* pixels, std::uint64_t width, std::uint64_t height, std::uint64_t depth);
  virtual Error load_lut(const std::vector<float>& data, std::uint64_t lut_size);
  // The bytes as they are, depth 1, without passing through the overridable forms. The
  // vector forms refuse data shorter than the texture (400).
  virtual Error load_from_data(const std::vector<std::uint8_t>& pixels, std::uint64_t width, std::uint64_t height);
  virtual Error load_from_data(const std::vector<float>& pixels, std::uint64_t width, std::uint64_t height);
  virtual Error load_from_data(const std::vector<float>& pixels, std::uint64_t width, std::uint64_t height,
                               std::uint64_t depth);
  virtual ~TextureInput();

  TextureDesc::PixelFormat get_pixel_format() const;
  const void* get_command_queue() const;

 private:
  std::shared_ptr<impl::TextureInput> impl_;
};

}  // namespace lumidrex
