#pragma once
// A command that owns one named kernel of a program and launches it.

#include <functional>
#include <memory>
#include <string>

#include "lumidrex/gpu/Command.h"

namespace lumidrex {

namespace impl {
class Function;
}

class Function : public Command {
 public:
  // Sets the encoder's arguments and returns the launch size.
  using EncodeBlock = std::function<CommandEncoder::Size(CommandEncoder&)>;

  // Finds or creates the kernel at once (an empty library path selects the embedded
  // program); throws "Unable to create kernel for: <name>" when the program lacks it.
  Function(const void* command_queue, const std::string& kernel_name, bool wait_until_completed,
           const std::string& library_path = {});
  ~Function() override;

  virtual std::uint64_t get_max_work_group_size() const;
  virtual ComputeSize compute_size(const std::shared_ptr<TextureHolder>& texture) const;
  virtual ComputeSize compute_size(const CommandEncoder::Size& size) const;
  virtual ComputeSize compute_size(std::uint64_t width, std::uint64_t height, std::uint64_t depth) const;
  // The work group of this function's launches (CommandEncoder::set_group_size).
  void set_group_size(std::uint64_t width, std::uint64_t height);

  // One launch: block under the kernel mutex, grid, enqueue, then wait when the flag is set.
  // An output (CommandEncoder::set_output, or any texture set at an argument the kernel
  // declares write_only or read_write) that is also bound for reading is written through a
  // scratch texture from the pool and copied back, unless reads_own_texel_only is set. The
  // scratch starts as a copy of the output, unless writes_every_texel is set.
  void execute(const EncodeBlock& block);

  // Each work item reads, of every texture it writes, only its own texel: such a launch may
  // read and write one texture directly.
  void set_reads_own_texel_only(bool value);
  bool get_reads_own_texel_only() const;
  // The launch writes every texel of its outputs, so a scratch texture needs no copy of the
  // output's earlier content.
  void set_writes_every_texel(bool value);
  bool get_writes_every_texel() const;

  // At most this many work items per group (0, the default: as many as the device allows for
  // the kernel). A CPU device keeps each work item's private data of a group at once for some
  // kernels, so a kernel with large private data bounds its groups.
  void set_work_group_limit(std::uint64_t items);

  const std::string& get_kernel_name() const;
  const std::string& get_library_path() const;

 private:
  std::shared_ptr<impl::Function> function_;
};

}  // namespace lumidrex
