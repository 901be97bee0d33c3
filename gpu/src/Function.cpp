#include "opencl/FunctionImpl.h"

#include <map>
#include <stdexcept>
#include <utility>

#include "opencl/CommandEncoder.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/gpu/opencl/Program.h"

namespace lumidrex {
namespace opencl {

std::recursive_mutex& kernel_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

namespace {

// (context, device) -> (library path, kernel name) -> kernel, shared by the queues of that
// device: arguments are set and the launch queued under the kernel mutex. A kernel comes from
// the program built for its device, so the device is part of the key as it is of the program
// cache's. The program is part of the key too, so two programs with the same kernel name never
// share a kernel. Kernels are never released (and the program cache retains each context, so
// a handle is never reused).
using Owner = std::pair<cl_context, cl_device_id>;
using KernelKey = std::pair<std::string, std::string>;
std::map<Owner, std::map<KernelKey, cl_kernel>>& kernel_cache() {
  static auto* cache = new std::map<Owner, std::map<KernelKey, cl_kernel>>();
  return *cache;
}

}  // namespace
}  // namespace opencl

namespace impl {

Function::Function(const impl::Command& cmd, const std::string& name, const std::string& path)
    : command(cmd), kernel_name(name), library_path(path) {
  std::lock_guard lock(opencl::kernel_mutex());
  auto& kernels = opencl::kernel_cache()[{command.context.get_context(), command.context.get_device_id()}];
  const opencl::KernelKey key{library_path, kernel_name};
  if (const auto found = kernels.find(key); found != kernels.end()) {
    kernel = found->second;  // a null kernel too: its first argument fails
  } else {
    cl_program program = opencl::get_program(command.context, kernel_name, library_path);
    cl_int status = CL_SUCCESS;
    kernel = clCreateKernel(program, kernel_name.c_str(), &status);
    command.context.set_last_error(status);
    if (status != CL_SUCCESS) kernel = nullptr;
    kernels[key] = kernel;
    if (!kernel) throw std::runtime_error("Unable to create kernel for: " + kernel_name);
  }
  encoder = std::make_shared<opencl::CommandEncoder>(kernel, *this);
}

Function::~Function() = default;

void Function::copy_image(cl_command_queue queue, const std::shared_ptr<TextureHolder>& from,
                          const std::shared_ptr<TextureHolder>& to, cl_event* event) const {
  const std::size_t origin[3] = {0, 0, 0};
  const std::size_t region[3] = {to->get_width(), to->get_height(), to->get_depth()};
  const cl_int status = clEnqueueCopyImage(queue, static_cast<cl_mem>(from->get_memory()),
                                           static_cast<cl_mem>(to->get_memory()), origin, origin, region, 0, nullptr,
                                           event);
  command.context.set_last_error(status);
  if (status != CL_SUCCESS)
    throw std::runtime_error("Unable to copy the scratch texture of kernel: " + kernel_name +
                             " error code: " + std::to_string(status));
}

void Function::execute(const lumidrex::Function::EncodeBlock& block) {
  const bool wait = command.wait_until_completed;
  cl_command_queue queue = command.context.get_command_queue();
  cl_event event = nullptr;
  {
    // Held from the argument set-up through the enqueue, so no other launch on this
    // kernel can replace the arguments in between.
    std::lock_guard lock(opencl::kernel_mutex());
    encoder->begin_launch();
    // The encoder lets go of the launch's textures once it is queued (or failed).
    const std::unique_ptr<opencl::CommandEncoder, void (*)(opencl::CommandEncoder*)> scope(
        encoder.get(), [](opencl::CommandEncoder* e) { e->end_launch(); });
    const auto size = block(*encoder);
    encoder->require_all_arguments();

    // Outputs that are read in the same launch are written into scratch textures first. The
    // scratch goes back to the pool once the copy is queued: the queue runs in order.
    std::vector<std::pair<std::shared_ptr<TextureHolder>, std::shared_ptr<TextureHolder>>> copies;
    if (!reads_own_texel_only) {
      for (const auto& alias : encoder->aliased_outputs()) {
        auto scratch = lumidrex::TexturePool::shared().texture(queue, alias.texture->get_desc());
        // Texels the launch leaves alone keep the output's content, as they would in place.
        if (!writes_every_texel) copy_image(queue, alias.texture, scratch, nullptr);
        encoder->set(scratch, alias.index);
        copies.emplace_back(std::move(scratch), alias.texture);
      }
    }

    const ComputeSize grid = encoder->compute_size(size.width, size.height, size.depth);
    const std::size_t global[3] = {grid.global_width, grid.global_height, grid.global_depth};
    const std::size_t local[3] = {grid.local_width, grid.local_height, grid.local_depth};
    const bool wait_launch = wait && copies.empty();
    cl_int status = clEnqueueNDRangeKernel(queue, kernel, grid.dimensions(), nullptr, global, local, 0, nullptr,
                                           wait_launch ? &event : nullptr);
    command.context.set_last_error(status);
    if (status != CL_SUCCESS)
      throw std::runtime_error("Unable to enqueue kernel: " + kernel_name + " error code: " + std::to_string(status));
    for (std::size_t i = 0; i < copies.size(); ++i) {
      const auto& [scratch, target] = copies[i];
      const bool last = i + 1 == copies.size();
      copy_image(queue, scratch, target, wait && last ? &event : nullptr);
    }
  }
  if (!wait) return;
  // Waiting outside the mutex: one waiting render does not stall the other threads.
  const cl_int status = clWaitForEvents(1, &event);
  clReleaseEvent(event);
  command.context.set_last_error(status);
  if (status != CL_SUCCESS)
    throw std::runtime_error("Unable to waiting execution of kernel: " + kernel_name +
                             " error code: " + std::to_string(status));
}

}  // namespace impl

Function::Function(const void* command_queue, const std::string& kernel_name, bool wait_until_completed,
                   const std::string& library_path)
    : Command(command_queue, wait_until_completed),
      function_(std::make_shared<impl::Function>(command_impl(), kernel_name, library_path)) {}

Function::~Function() = default;

std::uint64_t Function::get_max_work_group_size() const { return function_->encoder->get_max_work_group_size(); }

ComputeSize Function::compute_size(const std::shared_ptr<TextureHolder>& texture) const {
  return function_->encoder->compute_size(texture);
}
ComputeSize Function::compute_size(const CommandEncoder::Size& size) const {
  return function_->encoder->compute_size(size);
}
ComputeSize Function::compute_size(std::uint64_t width, std::uint64_t height, std::uint64_t depth) const {
  return function_->encoder->compute_size(width, height, depth);
}

void Function::set_group_size(std::uint64_t width, std::uint64_t height) {
  function_->encoder->set_group_size(width, height);
}

void Function::execute(const EncodeBlock& block) { function_->execute(block); }

void Function::set_reads_own_texel_only(bool value) { function_->reads_own_texel_only = value; }
bool Function::get_reads_own_texel_only() const { return function_->reads_own_texel_only; }
void Function::set_writes_every_texel(bool value) { function_->writes_every_texel = value; }
bool Function::get_writes_every_texel() const { return function_->writes_every_texel; }

void Function::set_work_group_limit(std::uint64_t items) { function_->work_group_limit = items; }

const std::string& Function::get_kernel_name() const { return function_->kernel_name; }
const std::string& Function::get_library_path() const { return function_->library_path; }

}  // namespace lumidrex
