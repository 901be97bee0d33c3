#pragma once
// GPU work bound to one command queue: the base of every function and kernel.

#include <cstdint>
#include <memory>

#include "lumidrex/gpu/CommandEncoder.h"
#include "lumidrex/gpu/TextureDesc.h"

namespace lumidrex {

struct TextureHolder;
namespace impl {
struct Command;
}

// The wait flag that library code gives the functions it creates itself; set before GPU work.
extern bool default_wait_until_completed;

class Command : public std::enable_shared_from_this<Command> {
 public:
  // Throws "Unable to get OpenCL the device" / "Unable to get OpenCL context" for a bad queue.
  Command(const void* command_queue, bool wait_until_completed);
  virtual ~Command();

  virtual void set_wait_completed(bool wait);
  virtual bool get_wait_completed() const;
  // Device image limits: 3D gives width, height and depth; 1D and 2D width and height.
  virtual CommandEncoder::Size get_max_texture_size(TextureDesc::Type type) const;
  // Bytes of __local memory that one work group of the device may use.
  std::uint64_t get_local_memory_size() const;

  const void* get_command_queue() const;
  // Four channels, read-write, the default pixel format of its type: 3D when depth >= 2,
  // else 1D when height is 1, else 2D.
  std::shared_ptr<TextureHolder> make_texture(std::uint64_t width, std::uint64_t height, std::uint64_t depth) const;

 protected:
  const impl::Command& command_impl() const { return *impl_; }

 private:
  std::shared_ptr<impl::Command> impl_;
};

}  // namespace lumidrex
