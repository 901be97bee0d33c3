/*
 * Wraps one OpenCL image built from a texture description and moves pixels in and out of it. The
 * constructor refuses unknown formats and types, widens host pixels to four channels, creates the
 * image and, for a device source, queues a copy into it. Reads and copies out then take their
 * extent from region() and check the target's size against image_length(), the four-channel size,
 * not against get_length(), which follows the description's channel count.
 */
#include "TextureHolder.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumidrex::opencl {
namespace {

// The integer formats map to unnormalised types, so a kernel reads a stored 200 as 200, not as
// 200/255. The 0 returned for a value outside the enumeration is no OpenCL channel type; the
// constructor tests for it.
cl_channel_type channel_type(TextureDesc::PixelFormat format) {
  switch (format) {
    case TextureDesc::PixelFormat::half_float: return CL_HALF_FLOAT;
    case TextureDesc::PixelFormat::float32: return CL_FLOAT;
    case TextureDesc::PixelFormat::uint8: return CL_UNSIGNED_INT8;
    case TextureDesc::PixelFormat::uint16: return CL_UNSIGNED_INT16;
    case TextureDesc::PixelFormat::uint32: return CL_UNSIGNED_INT32;
  }
  return 0;
}

cl_mem_object_type image_type(TextureDesc::Type type) {
  switch (type) {
    case TextureDesc::Type::texture1d: return CL_MEM_OBJECT_IMAGE1D;
    case TextureDesc::Type::texture2d: return CL_MEM_OBJECT_IMAGE2D;
    case TextureDesc::Type::texture3d: return CL_MEM_OBJECT_IMAGE3D;
  }
  return 0;
}

// The value of a channel that the host data does not have: 0, or 1 for alpha (as OpenCL
// reads a missing channel), in the pixel format's own encoding.
void fill_missing(unsigned char* pixel_channel, TextureDesc::PixelFormat format, bool alpha) {
  switch (format) {
    case TextureDesc::PixelFormat::half_float: {
      // 0x3C00 is 1.0 as an IEEE half float. The bytes go in through memcpy because the target is
      // a plain byte pointer with no alignment promised.
      const std::uint16_t v = alpha ? 0x3C00 : 0;
      std::memcpy(pixel_channel, &v, 2);
      break;
    }
    case TextureDesc::PixelFormat::float32: {
      const float v = alpha ? 1.0f : 0.0f;
      std::memcpy(pixel_channel, &v, 4);
      break;
    }
    // Alpha is the integer 1 here, not 255, because the integer formats are not normalised.
    case TextureDesc::PixelFormat::uint8: *pixel_channel = alpha ? 1 : 0; break;
    case TextureDesc::PixelFormat::uint16: {
      const std::uint16_t v = alpha ? 1 : 0;
      std::memcpy(pixel_channel, &v, 2);
      break;
    }
    case TextureDesc::PixelFormat::uint32: {
      const std::uint32_t v = alpha ? 1 : 0;
      std::memcpy(pixel_channel, &v, 4);
      break;
    }
  }
}

}  // namespace

TextureHolder::TextureHolder(const void* command_queue, const TextureDesc& d, const void* data, bool from_device)
    : Context(command_queue), desc(d) {
  const cl_channel_type data_type = channel_type(desc.pixel_format);
  const cl_mem_object_type object_type = image_type(desc.type);
  if (data_type == 0)
    throw std::runtime_error("Unable to create texture: unknown pixel format " +
                             std::to_string(static_cast<std::uint32_t>(desc.pixel_format)));
  if (object_type == 0)
    throw std::runtime_error("Unable to create texture: unknown texture type " +
                             std::to_string(static_cast<std::uint32_t>(desc.type)));
  // The data argument has two meanings: a cl_mem handle when from_device is set, host pixels
  // otherwise. Null host data is allowed and leaves the new image's contents undefined.
  const bool host_data = !from_device && data;
  if (host_data && (desc.channels == 0 || desc.channels > 4))
    throw std::runtime_error("Unable to create texture: host data with " + std::to_string(desc.channels) +
                             " channels");

  // Host data in the description's layout is spread to the image's four channels first,
  // so the driver never reads past the caller's buffer.
  std::vector<unsigned char> staging;
  // Four-channel host data already matches the image and is passed on directly, without a staging
  // copy.
  const void* host = host_data ? data : nullptr;
  if (host_data && desc.channels != 4) {
    const std::uint64_t bpc = bytes_per_channel(desc.pixel_format);
    const std::uint64_t pixels = desc.width * desc.height * desc.depth;
    staging.resize(pixels * 4 * bpc);
    const auto* in = static_cast<const unsigned char*>(data);
    for (std::uint64_t p = 0; p < pixels; ++p) {
      // Input and output advance by different strides. With three channels of one byte, pixel 1 is
      // read from offset 3 and written at offset 4, and byte 7 is then filled as its alpha. The
      // limit of four channels checked above keeps each memcpy inside its output pixel.
      unsigned char* out = staging.data() + p * 4 * bpc;
      std::memcpy(out, in + p * desc.channels * bpc, desc.channels * bpc);
      for (std::uint64_t c = desc.channels; c < 4; ++c) fill_missing(out + c * bpc, desc.pixel_format, c == 3);
    }
    host = staging.data();
  }

  // Keeps only the read-write, write-only and read-only bits. A host pointer flag let through from
  // the description would make creation fail whenever there is no host pointer to go with it.
  cl_mem_flags flags = desc.mem_flags & 7;
  if (host) flags |= CL_MEM_COPY_HOST_PTR;
  const cl_image_format format{CL_RGBA, data_type};
  // Zeroed fields matter: a row and slice pitch of 0 tells OpenCL that the host rows are tightly
  // packed.
  cl_image_desc image_desc{};
  image_desc.image_type = object_type;
  image_desc.image_width = desc.width;
  image_desc.image_height = desc.height;
  image_desc.image_depth = desc.depth;
  cl_int status = CL_SUCCESS;
  // With CL_MEM_COPY_HOST_PTR the pixels are copied during this call, so staging may go out of
  // scope afterwards.
  image = clCreateImage(get_context(), flags, &format, &image_desc, const_cast<void*>(host), &status);
  set_last_error(status);
  if (status != CL_SUCCESS || !image) {
    image = nullptr;
    throw std::runtime_error("Unable to create texture: " + std::to_string(status));
  }
  if (!from_device) return;

  // A throwing constructor runs no destructor: the image is released here.
  const auto fail = [this](const std::string& what) {
    clReleaseMemObject(image);
    image = nullptr;
    throw std::runtime_error(what);
  };
  cl_mem source = static_cast<cl_mem>(const_cast<void*>(data));
  cl_mem_object_type source_type = 0;
  // The source's own type selects the copy command. A buffer is read from offset 0 as packed
  // four-channel pixels, since the widening above applies to host data only; image sources other
  // than 2D are refused.
  status = clGetMemObjectInfo(source, CL_MEM_TYPE, sizeof source_type, &source_type, nullptr);
  set_last_error(status);
  if (status != CL_SUCCESS) fail("Unable to create texture: " + std::to_string(status));
  const std::size_t origin[3] = {0, 0, 0};
  std::size_t reg[3];
  region(reg);
  if (source_type == CL_MEM_OBJECT_IMAGE2D)
    status = clEnqueueCopyImage(Context::get_command_queue(), source, image, origin, origin, reg, 0, nullptr, nullptr);
  else if (source_type == CL_MEM_OBJECT_BUFFER)
    status = clEnqueueCopyBufferToImage(Context::get_command_queue(), source, image, 0, origin, reg, 0, nullptr,
                                        nullptr);
  else
    fail("Unable to copy image from object buffer type " + std::to_string(source_type));
  set_last_error(status);
  if (status != CL_SUCCESS) fail("Unable to create texture: " + std::to_string(status));
}

TextureHolder::~TextureHolder() {
  // Clearing owned leaves the release of the image to someone else.
  if (owned && image) clReleaseMemObject(image);
}

// OpenCL requires 1 in the dimensions an image type does not use, whatever the description holds
// there: a 1D texture of width 256 gives {256, 1, 1}.
void TextureHolder::region(std::size_t out[3]) const {
  out[0] = desc.width;
  out[1] = desc.type == TextureDesc::Type::texture1d ? 1 : desc.height;
  out[2] = desc.type == TextureDesc::Type::texture3d ? desc.depth : 1;
}

// Size in the description's layout. A 4x2x1 texture with three channels of 4 bytes gives 96, while
// image_length() gives 128.
std::uint64_t TextureHolder::get_length() const {
  return desc.width * desc.height * desc.depth * desc.channels * bytes_per_channel(desc.pixel_format);
}

std::uint64_t TextureHolder::image_length() const {
  std::size_t reg[3];
  region(reg);
  return reg[0] * reg[1] * reg[2] * 4 * bytes_per_channel(desc.pixel_format);
}

Error TextureHolder::get_bytes(void* buffer, std::uint64_t length) const {
  if (!buffer || length < image_length())
    return Error(ErrorCode::memory_error, "Texture length greater then buffer length");
  const std::size_t origin[3] = {0, 0, 0};
  std::size_t reg[3];
  region(reg);
  // CL_TRUE makes the read blocking, so the buffer is filled when a successful call returns.
  const cl_int status =
      clEnqueueReadImage(Context::get_command_queue(), image, CL_TRUE, origin, reg, 0, 0, buffer, 0, nullptr, nullptr);
  set_last_error(status);
  if (status != CL_SUCCESS) return Error(ErrorCode::failure, "Texture could not be read");
  return ok();
}

Error TextureHolder::get_bytes(std::vector<float>& out) const {
  const std::uint64_t length = image_length();
  // The vector is raw storage: the pixel bytes are not converted to float. A 3x1 uint16 image
  // takes 24 bytes and so gives 6 floats, each holding two packed channels.
  out.resize((length + sizeof(float) - 1) / sizeof(float));
  return get_bytes(out.data(), out.size() * sizeof(float));
}

Error TextureHolder::copy_to_buffer(void* buffer) const {
  if (!buffer) return Error(ErrorCode::memory_error, "Target buffer is undefined");
  cl_mem target = static_cast<cl_mem>(buffer);
  std::size_t size = 0;
  if (clGetMemObjectInfo(target, CL_MEM_SIZE, sizeof size, &size, nullptr) != CL_SUCCESS)
    return Error(ErrorCode::memory_error, "Target buffer is undefined");
  if (size < image_length()) return Error(ErrorCode::memory_error, "Texture length greater then buffer length");
  const std::size_t origin[3] = {0, 0, 0};
  std::size_t reg[3];
  region(reg);
  // This only queues the copy and does not wait, so success means that the command was accepted.
  // Work outside this queue must synchronise before it uses the target.
  const cl_int status =
      clEnqueueCopyImageToBuffer(Context::get_command_queue(), image, target, origin, reg, 0, 0, nullptr, nullptr);
  set_last_error(status);
  if (status != CL_SUCCESS) return Error(ErrorCode::failure, "Texture could not be copied to device");
  return ok();
}

}  // namespace lumidrex::opencl
