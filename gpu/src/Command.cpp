/*
 * Common base of the GPU operations: it keeps the command queue's context and the wait flag,
 * answers questions about device limits and creates textures. Limits are queried from the device
 * on each call, and the status is recorded in the context before a failure is thrown. Derived
 * classes and helpers reach the queue through get_command_queue.
 */
#include "lumidrex/gpu/Command.h"

#include <stdexcept>

#include "CommandImpl.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

// Read at the moment it is passed to a constructor, which stores a copy. Changing it affects
// commands created later, not existing ones.
bool default_wait_until_completed = false;

Command::Command(const void* command_queue, bool wait_until_completed)
    : impl_(std::make_shared<impl::Command>(command_queue, wait_until_completed)) {}

Command::~Command() = default;

void Command::set_wait_completed(bool wait) { impl_->wait_until_completed = wait; }
bool Command::get_wait_completed() const { return impl_->wait_until_completed; }
const void* Command::get_command_queue() const { return impl_->context.get_command_queue(); }

CommandEncoder::Size Command::get_max_texture_size(TextureDesc::Type type) const {
  const auto& context = impl_->context;
  const cl_device_id device = context.get_device_id();
  // The image limits queried here are size_t values in OpenCL, so one helper serves them all.
  const auto query = [&](cl_device_info what) -> std::uint64_t {
    std::size_t value = 0;
    const cl_int status = clGetDeviceInfo(device, what, sizeof value, &value, nullptr);
    context.set_last_error(status);
    if (status != CL_SUCCESS) throw std::runtime_error("Unable to get OpenCL context");
    return value;
  };
  CommandEncoder::Size size;
  // 1D textures fall into the other branch and are measured against the 2D limits.
  if (type == TextureDesc::Type::texture3d) {
    size.width = query(CL_DEVICE_IMAGE3D_MAX_WIDTH);
    size.height = query(CL_DEVICE_IMAGE3D_MAX_HEIGHT);
    size.depth = query(CL_DEVICE_IMAGE3D_MAX_DEPTH);
  } else {
    size.width = query(CL_DEVICE_IMAGE2D_MAX_WIDTH);
    size.height = query(CL_DEVICE_IMAGE2D_MAX_HEIGHT);
    size.depth = 1;
  }
  return size;
}

std::uint64_t Command::get_local_memory_size() const {
  const auto& context = impl_->context;
  // OpenCL reports local memory as cl_ulong, unlike the size_t image limits above, so the
  // variable's type must match.
  cl_ulong value = 0;
  const cl_int status =
      clGetDeviceInfo(context.get_device_id(), CL_DEVICE_LOCAL_MEM_SIZE, sizeof value, &value, nullptr);
  context.set_last_error(status);
  if (status != CL_SUCCESS) throw std::runtime_error("Unable to get OpenCL context");
  return value;
}

// Derives the texture type from the extents: 256 x 1 x 1 is 1D, 512 x 512 x 1 is 2D, and a depth
// of 2 or more is 3D even when the height is 1.
std::shared_ptr<TextureHolder> Command::make_texture(std::uint64_t width, std::uint64_t height,
                                                     std::uint64_t depth) const {
  TextureDesc desc;
  desc.width = width;
  desc.height = height;
  desc.depth = depth;
  desc.channels = 4;
  desc.type = depth >= 2    ? TextureDesc::Type::texture3d
              : height == 1 ? TextureDesc::Type::texture1d
                            : TextureDesc::Type::texture2d;
  // Depends on desc.type, so the type has to be settled first.
  desc.pixel_format = default_pixel_format[static_cast<std::size_t>(desc.type)];
  desc.mem_flags = TextureDesc::kReadWrite;
  return TextureHolder::Make(get_command_queue(), desc, nullptr, false);
}

}  // namespace lumidrex
