/*
 * Moves RGBA float frames between plain buffers and textures, in host or device memory.
 * Rgba2Texture fills a texture from a buffer and RgbaFromTexture writes a texture back to one,
 * each doing its first transfer in its constructor. Both run their kernel only when the pixels
 * need converting or the route demands it, and otherwise use the texture's own creation or copy
 * calls. Later frames go through set() or write() on the same object.
 */
#include "lumidrex/gpu/RgbaStream.h"

#include <stdexcept>

#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {

constexpr std::uint64_t kPixelBytes = 4 * sizeof(float);

// A device buffer that somebody else owns, checked to hold the frame.
std::shared_ptr<MemoryHolder> wrap(const void* command_queue, const void* buffer, std::uint64_t bytes,
                                   const char* owner) {
  // The holder API takes a mutable pointer, hence the cast. The length test comes before any
  // kernel is encoded, so a short buffer throws instead of being read or written past its end.
  auto memory = MemoryHolder::Make(command_queue, const_cast<void*>(buffer));
  if (memory->get_length() < bytes)
    throw std::runtime_error(std::string(owner) + ": device buffer of " + std::to_string(memory->get_length()) +
                             " bytes is shorter than the frame of " + std::to_string(bytes) + " bytes");
  return memory;
}

}  // namespace

Rgba2Texture::Rgba2Texture(const void* command_queue, const float* buffer, std::uint64_t width,
                           std::uint64_t height, bool is_device_buffer, bool half_float, const std::string& kernel_name,
                           bool wait_until_completed, const std::string& library_path)
    : Function(command_queue, kernel_name, wait_until_completed, library_path),
      half_float_(half_float),
      custom_kernel_(kernel_name != kDefaultKernel) {
  set(buffer, width, height, is_device_buffer);
}

Rgba2Texture::~Rgba2Texture() = default;

std::shared_ptr<TextureHolder> Rgba2Texture::get_texture() const { return texture_; }

void Rgba2Texture::set(const float* buffer, std::uint64_t width, std::uint64_t height, bool is_device_buffer) {
  // The size and buffer kind are recorded even for a null buffer, which then returns early and
  // leaves the current texture in place. An object constructed with null therefore has no texture
  // until a later set().
  width_ = width;
  height_ = height;
  is_device_buffer_ = is_device_buffer;
  if (!buffer) return;

  TextureDesc desc;
  desc.width = width;
  desc.height = height;
  desc.depth = 1;
  desc.channels = 4;
  desc.pixel_format = half_float_ ? TextureDesc::PixelFormat::half_float : TextureDesc::PixelFormat::float32;
  desc.type = TextureDesc::Type::texture2d;
  desc.mem_flags = TextureDesc::kReadWrite;

  const void* queue = get_command_queue();
  // A float device buffer with the default kernel already has the texture's layout, so the texture
  // is made straight from it. Half floats need converting and a custom kernel may change the
  // pixels, so both must go through execute().
  if (is_device_buffer && !half_float_ && !custom_kernel_) {
    texture_ = TextureHolder::Make(queue, desc, buffer, true);
    return;
  }

  // The new texture stays local until the kernel has been submitted; if anything throws before
  // that, texture_ still holds the previous frame.
  auto texture = TextureHolder::Make(queue, desc);
  // The buffer side is four 32-bit floats per pixel even when the texture is half float: 1920 x
  // 1080 needs 33177600 bytes.
  const std::uint64_t bytes = width * height * kPixelBytes;
  const auto memory = is_device_buffer ? wrap(queue, buffer, bytes, "Rgba2Texture")
                                       : MemoryHolder::Make(queue, buffer, bytes, TextureDesc::kReadWrite);
  execute([&](CommandEncoder& encoder) {
    encoder.set(memory, 0);
    encoder.set(texture, 1);
    return CommandEncoder::Size{texture->get_width(), texture->get_height(), texture->get_depth()};
  });
  texture_ = std::move(texture);
}

RgbaFromTexture::RgbaFromTexture(const void* command_queue, float* buffer,
                                 const std::shared_ptr<TextureHolder>& texture, bool is_device_buffer,
                                 bool half_float, const std::string& kernel_name, bool wait_until_completed,
                                 const std::string& library_path)
    : Function(command_queue, kernel_name, wait_until_completed, library_path),
      is_device_buffer_(is_device_buffer),
      half_float_(half_float),
      custom_kernel_(kernel_name != kDefaultKernel) {
  write(buffer, texture);
}

RgbaFromTexture::~RgbaFromTexture() = default;

void RgbaFromTexture::write(float* buffer, const std::shared_ptr<TextureHolder>& texture) {
  // Unlike Rgba2Texture::set(), which ignores a null buffer, a missing argument here throws, also
  // out of the constructor.
  if (!buffer || !texture) throw std::runtime_error("RgbaFromTexture: no frame buffer or no texture");
  const void* queue = get_command_queue();
  const std::uint64_t bytes = texture->get_width() * texture->get_height() * texture->get_depth() * kPixelBytes;
  // Only a float texture holds the frame's bytes as they are.
  const bool convert =
      custom_kernel_ || half_float_ || texture->get_pixel_format() != TextureDesc::PixelFormat::float32;

  // Shared by both converting routes, which differ only in the memory the kernel writes to: the
  // caller's device buffer or a pooled one.
  const auto run = [&](const std::shared_ptr<MemoryHolder>& memory) {
    execute([&](CommandEncoder& encoder) {
      encoder.set(texture, 0);
      encoder.set(memory, 1);
      return CommandEncoder::Size{texture->get_width(), texture->get_height(), texture->get_depth()};
    });
  };

  Error error;
  if (is_device_buffer_ && convert) {
    run(wrap(queue, buffer, bytes, "RgbaFromTexture"));
  } else if (is_device_buffer_) {
    error = texture->copy_to_buffer(buffer);
  } else if (convert) {
    // The host cannot be a kernel target here, so the result lands in a pooled device buffer
    // first. The pool matches on exact length, so frames of one size reuse the same buffer. The
    // lease must outlive get_bytes(), because dropping it lets another caller take the buffer.
    const auto memory = TexturePool::shared().buffer(queue, bytes);
    run(memory);
    error = memory->get_bytes(buffer, bytes);
  } else {
    error = texture->get_bytes(buffer, texture->get_length());
  }
  if (error) throw std::runtime_error("RgbaFromTexture: " + error.message());
}

}  // namespace lumidrex
