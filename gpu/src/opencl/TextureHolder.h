#pragma once
// A TextureHolder over an OpenCL image (always RGBA; the description's channels are a layout).

#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/gpu/opencl/Context.h"

namespace lumidrex::opencl {

struct TextureHolder final : lumidrex::TextureHolder, Context {
  // Throws std::runtime_error; formats and types outside the enumerations are refused
  // before any OpenCL call.
  TextureHolder(const void* command_queue, const TextureDesc& desc, const void* data, bool from_device);
  ~TextureHolder() override;

  const void* get_command_queue() const override { return Context::get_command_queue(); }
  const void* get_memory() const override { return image; }
  void* get_memory() override { return image; }
  Error get_bytes(void* buffer, std::uint64_t length) const override;
  Error get_bytes(std::vector<float>& out) const override;
  Error copy_to_buffer(void* buffer) const override;
  std::uint64_t get_width() const override { return desc.width; }
  std::uint64_t get_height() const override { return desc.height; }
  std::uint64_t get_depth() const override { return desc.depth; }
  std::uint64_t get_channels() const override { return desc.channels; }
  std::uint64_t get_length() const override;
  TextureDesc::PixelFormat get_pixel_format() const override { return desc.pixel_format; }
  TextureDesc::Type get_type() const override { return desc.type; }
  TextureDesc get_desc() const override { return desc; }

  // Bytes of the whole image as the device holds it: four channels per pixel.
  std::uint64_t image_length() const;

  TextureDesc desc;
  cl_mem image = nullptr;
  bool owned = true;

 private:
  void region(std::size_t out[3]) const;
};

}  // namespace lumidrex::opencl
