#pragma once
// A MemoryHolder over an OpenCL buffer, created here or wrapped without ownership.

#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/opencl/Context.h"

namespace lumidrex::opencl {

struct MemoryHolder final : lumidrex::MemoryHolder, Context {
  // Creates a buffer; throws "Device memory could not be allocated with size: <n>".
  MemoryHolder(const void* command_queue, const void* data, std::uint64_t length, std::uint32_t mem_flags);
  // Wraps an existing buffer, which is never released here.
  MemoryHolder(const void* command_queue, cl_mem existing);
  ~MemoryHolder() override;

  std::uint64_t get_length() const override { return length; }
  const void* get_memory() const override { return buffer; }
  void* get_memory() override { return buffer; }
  const void* get_pointer() const override { return buffer ? &buffer : nullptr; }
  void* get_pointer() override { return buffer ? &buffer : nullptr; }
  Error get_bytes(void* host, std::uint64_t host_length) const override;
  Error get_bytes(std::vector<std::uint8_t>& out) const override;

  cl_mem buffer = nullptr;
  std::uint64_t length = 0;
  bool owned = false;
};

}  // namespace lumidrex::opencl
