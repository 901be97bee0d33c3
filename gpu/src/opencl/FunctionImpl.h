#pragma once
// The OpenCL side of a Function: kernel lookup in the cache of its context, and the launch.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "../CommandImpl.h"
#include "lumidrex/gpu/Function.h"

namespace lumidrex {
namespace opencl {
class CommandEncoder;
// Serialises every kernel lookup, argument set-up and enqueue of the process. Recursive,
// so a set-up block may itself create or run functions.
std::recursive_mutex& kernel_mutex();
}  // namespace opencl

namespace impl {

class Function {
 public:
  // With the kernel mutex held: the cached kernel of (context, program, name), or a new one.
  Function(const impl::Command& command, const std::string& kernel_name, const std::string& library_path);
  ~Function();

  void execute(const lumidrex::Function::EncodeBlock& block);
  // Queues a copy of a whole texture (the size of `to`); throws on failure.
  void copy_image(cl_command_queue queue, const std::shared_ptr<TextureHolder>& from,
                  const std::shared_ptr<TextureHolder>& to, cl_event* event) const;

  const impl::Command& command;
  const std::string kernel_name;
  const std::string library_path;
  bool reads_own_texel_only = false;
  bool writes_every_texel = false;
  std::uint64_t work_group_limit = 0;  // 0: the device's limit for the kernel
  cl_kernel kernel = nullptr;
  std::shared_ptr<opencl::CommandEncoder> encoder;
};

}  // namespace impl
}  // namespace lumidrex
