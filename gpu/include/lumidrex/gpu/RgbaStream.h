#pragma once
// RGBA frames (packed rows of four 32-bit floats per pixel, in host memory or in an OpenCL
// buffer) to 2D textures and back.

#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

// A frame turned into a read-write 2D texture, float or half float.
class Rgba2Texture : public Function {
 public:
  static constexpr const char* kDefaultKernel = "kernel_buffer_to_texture";

  // buffer: host memory, or an OpenCL buffer (cl_mem) when is_device_buffer is set; may be null.
  Rgba2Texture(const void* command_queue, const float* buffer, std::uint64_t width, std::uint64_t height,
               bool is_device_buffer, bool half_float, const std::string& kernel_name = kDefaultKernel,
               bool wait_until_completed = false, const std::string& library_path = {});
  ~Rgba2Texture() override;

  virtual std::shared_ptr<TextureHolder> get_texture() const;

  // Stores the sizes and the flag; a buffer replaces the texture with one holding its pixels
  // (a float texture from an OpenCL buffer by a device copy, anything else through the
  // kernel). A null buffer keeps the texture. Throws the texture memory exception, or a
  // runtime error for a device buffer or launch failure (or a device buffer too short).
  void set(const float* buffer, std::uint64_t width, std::uint64_t height, bool is_device_buffer);

  std::uint64_t get_width() const { return width_; }
  std::uint64_t get_height() const { return height_; }
  bool get_is_device_buffer() const { return is_device_buffer_; }
  bool get_half_float() const { return half_float_; }
  bool get_custom_kernel() const { return custom_kernel_; }

 private:
  std::uint64_t width_ = 0;
  std::uint64_t height_ = 0;
  std::shared_ptr<TextureHolder> texture_;
  bool is_device_buffer_ = false;
  bool half_float_ = false;
  bool custom_kernel_ = false;
};

// Writes a texture into a frame at construction. A float texture reaches an OpenCL buffer
// by a device copy and host memory by a blocking read; anything else (a half-float or
// other non-float texture, or a custom kernel) goes through the kernel, then, for host
// memory, through a device buffer read back blocking. Every failure throws
// std::runtime_error (the frame is then not to be used).
class RgbaFromTexture : public Function {
 public:
  static constexpr const char* kDefaultKernel = "kernel_texture_to_buffer";

  // buffer: host memory of width x height x 4 floats of the texture, or an OpenCL buffer.
  RgbaFromTexture(const void* command_queue, float* buffer, const std::shared_ptr<TextureHolder>& texture,
                  bool is_device_buffer, bool half_float, const std::string& kernel_name = kDefaultKernel,
                  bool wait_until_completed = false, const std::string& library_path = {});
  ~RgbaFromTexture() override;

  bool get_is_device_buffer() const { return is_device_buffer_; }
  bool get_half_float() const { return half_float_; }
  bool get_custom_kernel() const { return custom_kernel_; }

 private:
  void write(float* buffer, const std::shared_ptr<TextureHolder>& texture);

  bool is_device_buffer_ = false;
  bool half_float_ = false;
  bool custom_kernel_ = false;
};

}  // namespace lumidrex
