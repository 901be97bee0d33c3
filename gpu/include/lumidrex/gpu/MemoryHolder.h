#pragma once
// A device buffer behind an abstract interface; created through MemoryHolder::Make.

#include <cstdint>
#include <memory>
#include <vector>

#include "lumidrex/core/Error.h"

namespace lumidrex {

struct MemoryHolder : std::enable_shared_from_this<MemoryHolder> {
  virtual std::uint64_t get_length() const = 0;
  virtual const void* get_memory() const = 0;
  virtual void* get_memory() = 0;
  // Address of the buffer handle (what a kernel argument takes), or null without a buffer.
  virtual const void* get_pointer() const = 0;
  virtual void* get_pointer() = 0;
  virtual Error get_bytes(void* buffer, std::uint64_t length) const = 0;
  virtual Error get_bytes(std::vector<std::uint8_t>& out) const = 0;
  virtual ~MemoryHolder() = default;

  // Failures throw std::runtime_error.
  static std::shared_ptr<MemoryHolder> Make(const void* command_queue, const void* data, std::uint64_t length,
                                            std::uint32_t mem_flags);
  static std::shared_ptr<MemoryHolder> Make(const void* command_queue, std::uint64_t length);
  // Wraps a buffer that somebody else owns; it is never released here.
  static std::shared_ptr<MemoryHolder> Make(const void* command_queue, void* buffer);
};

}  // namespace lumidrex
