/*
 * Creates OpenCL buffers behind the MemoryHolder interface, so callers need no OpenCL type.
 */
#include "lumidrex/gpu/MemoryHolder.h"

#include "opencl/MemoryHolder.h"

namespace lumidrex {

std::shared_ptr<MemoryHolder> MemoryHolder::Make(const void* command_queue, const void* data, std::uint64_t length,
                                                 std::uint32_t mem_flags) {
  return std::make_shared<opencl::MemoryHolder>(command_queue, data, length, mem_flags);
}

// Passes no initial data along with the length.
std::shared_ptr<MemoryHolder> MemoryHolder::Make(const void* command_queue, std::uint64_t length) {
  return Make(command_queue, nullptr, length, 1);
}

// The pointer must be a cl_mem handle, as the cast cannot check it.
std::shared_ptr<MemoryHolder> MemoryHolder::Make(const void* command_queue, void* buffer) {
  return std::make_shared<opencl::MemoryHolder>(command_queue, static_cast<cl_mem>(buffer));
}

}  // namespace lumidrex
