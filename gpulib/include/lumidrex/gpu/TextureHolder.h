#pragma once
// A device image behind an abstract interface; created through TextureHolder::Make.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/core/Error.h"
#include "lumidrex/gpu/TextureDesc.h"

namespace lumidrex {

namespace texture {
// The only exception that the texture factories let out.
class memory_exception : public std::exception {
 public:
  explicit memory_exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};
}  // namespace texture

struct TextureHolder : std::enable_shared_from_this<TextureHolder> {
  virtual ~TextureHolder() = default;
  virtual const void* get_command_queue() const = 0;
  virtual const void* get_memory() const = 0;
  virtual void* get_memory() = 0;
  // Blocking copies of the whole image (four channels of the pixel format per pixel).
  virtual Error get_bytes(void* buffer, std::uint64_t length) const = 0;
  virtual Error get_bytes(std::vector<float>& out) const = 0;
  // Queued copy of the whole image into a device buffer of at least the image's size.
  virtual Error copy_to_buffer(void* buffer) const = 0;
  virtual std::uint64_t get_width() const = 0;
  virtual std::uint64_t get_height() const = 0;
  virtual std::uint64_t get_depth() const = 0;
  virtual std::uint64_t get_channels() const = 0;
  // width x height x depth x channels of the description x bytes per channel.
  virtual std::uint64_t get_length() const = 0;
  virtual TextureDesc::PixelFormat get_pixel_format() const = 0;
  virtual TextureDesc::Type get_type() const = 0;
  virtual TextureDesc get_desc() const = 0;

  // Host data (may be null) is in the layout of the description: channels values per pixel.
  // With from_device, data is an image or buffer of the same context to copy from.
  // Every failure becomes a texture::memory_exception (and one log line).
  static std::shared_ptr<TextureHolder> Make(const void* command_queue, const TextureDesc& desc, const void* data,
                                             bool from_device);
  static std::shared_ptr<TextureHolder> Make(const void* command_queue, const TextureDesc& desc,
                                             const void* data = nullptr);
};

}  // namespace lumidrex
