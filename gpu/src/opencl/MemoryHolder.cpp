/*
 * Creates or wraps an OpenCL buffer and reads it back to host memory. Both constructors first let
 * Context take device and context from the queue, then settle buffer and length, and throw if that
 * fails; owned decides whether the destructor releases the buffer. Reads report failure through
 * Error instead.
 */
#include "MemoryHolder.h"

#include <stdexcept>
#include <string>

namespace lumidrex::opencl {

MemoryHolder::MemoryHolder(const void* command_queue, const void* data, std::uint64_t size, std::uint32_t mem_flags)
    : Context(command_queue), length(size) {
  if (length == 0) throw std::runtime_error("Device memory could not be allocated with size: 0");
  cl_mem_flags flags = CL_MEM_READ_WRITE;
  // Initial data takes precedence, and mem_flags is then not looked at. The bytes are copied
  // during clCreateBuffer, so data may be freed once the constructor returns.
  if (data)
    flags |= CL_MEM_COPY_HOST_PTR;
  else if (mem_flags & 8)
    flags |= CL_MEM_HOST_NO_ACCESS;
  cl_int status = CL_SUCCESS;
  buffer = clCreateBuffer(get_context(), flags, length, const_cast<void*>(data), &status);
  set_last_error(status);
  if (status != CL_SUCCESS || !buffer) {
    buffer = nullptr;
    throw std::runtime_error("Device memory could not be allocated with size: " + std::to_string(length));
  }
  owned = true;
}

MemoryHolder::MemoryHolder(const void* command_queue, cl_mem existing) : Context(command_queue), buffer(existing) {
  cl_mem_object_type type = 0;
  if (clGetMemObjectInfo(buffer, CL_MEM_TYPE, sizeof type, &type, nullptr) != CL_SUCCESS)
    throw std::runtime_error("Device memory could not bind with device handler object");
  if (type != CL_MEM_OBJECT_BUFFER) throw std::runtime_error("Device memory is not a memory object");
  std::size_t size = 0;
  if (clGetMemObjectInfo(buffer, CL_MEM_SIZE, sizeof size, &size, nullptr) != CL_SUCCESS)
    throw std::runtime_error("Device memory could not get memory size");
  // owned stays false, so the caller must keep the buffer alive while this holder uses it.
  length = size;
}

MemoryHolder::~MemoryHolder() {
  if (owned && buffer) clReleaseMemObject(buffer);
}

Error MemoryHolder::get_bytes(void* host, std::uint64_t host_length) const {
  if (!buffer) return Error(ErrorCode::memory_error, "Memory object is null");
  // A larger host block is accepted, but only the first length bytes are written: a 16-byte buffer
  // read into 20 bytes leaves the last 4 alone.
  if (!host || host_length < length) return Error(ErrorCode::memory_error, "Buffer length not enough to copy memory object");
  const cl_int status =
      clEnqueueReadBuffer(Context::get_command_queue(), buffer, CL_TRUE, 0, length, host, 0, nullptr, nullptr);
  set_last_error(status);
  if (status != CL_SUCCESS) return Error(ErrorCode::failure, "Memory could not be read");
  return ok();
}

Error MemoryHolder::get_bytes(std::vector<std::uint8_t>& out) const {
  out.resize(length);
  return get_bytes(out.data(), out.size());
}

}  // namespace lumidrex::opencl
