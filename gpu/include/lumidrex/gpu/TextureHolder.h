#pragma once
// A device image behind an abstract interface; created through TextureHolder::Make.

#include <cstdint>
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

// Mirroring of TextureHolder::Flip: bit 0 left to right, bit 1 top to bottom.
enum class FlipMode : std::uint32_t { none = 0, horizontal = 1, vertical = 2, both = 3 };

// Quarter turns of TextureHolder::Rotate90, as seen on screen with the first row at the top.
enum class Rotate90Mode : std::int32_t { none = 0, counter_clockwise = 1, clockwise = 2 };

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

  // New textures on the source's queue, written by one kernel launch that waits as
  // default_wait_until_completed says; the forms without a pixel format keep the source's.
  // Crop cuts floor(width x left) columns on the left (likewise right, top and bottom) and
  // returns an empty pointer, running nothing, when no column or no row would remain.
  static std::shared_ptr<TextureHolder> Crop(const std::shared_ptr<TextureHolder>& source, float left, float right,
                                             float top, float bottom, TextureDesc::PixelFormat pixel_format);
  static std::shared_ptr<TextureHolder> Crop(const std::shared_ptr<TextureHolder>& source, float left, float right,
                                             float top, float bottom);
  static std::shared_ptr<TextureHolder> Flip(const std::shared_ptr<TextureHolder>& source, FlipMode mode,
                                             TextureDesc::PixelFormat pixel_format);
  static std::shared_ptr<TextureHolder> Flip(const std::shared_ptr<TextureHolder>& source, FlipMode mode);
  // Width and height are exchanged unless the mode is none.
  static std::shared_ptr<TextureHolder> Rotate90(const std::shared_ptr<TextureHolder>& source, Rotate90Mode mode,
                                                 TextureDesc::PixelFormat pixel_format);
  static std::shared_ptr<TextureHolder> Rotate90(const std::shared_ptr<TextureHolder>& source, Rotate90Mode mode);
};

}  // namespace lumidrex
