#pragma once
// Kernel arguments through clSetKernelArg.

#include <utility>
#include <vector>

#include "lumidrex/gpu/CommandEncoder.h"
#include "lumidrex/gpu/opencl/OpenCL.h"

namespace lumidrex {
namespace impl {
class Function;
}

namespace opencl {

class CommandEncoder final : public lumidrex::CommandEncoder {
 public:
  // Reads which arguments the kernel declares as written images (write_only, read_write).
  CommandEncoder(cl_kernel kernel, const impl::Function& function);

  using lumidrex::CommandEncoder::set;

  // CL_KERNEL_WORK_GROUP_SIZE; 16 when it cannot be read.
  std::uint64_t get_max_work_group_size() const override;

  void set(const StreamColorSpace& value, std::uint32_t index) override;
  void set(const math::bool4& value, std::uint32_t index) override;
  void set(const math::bool3& value, std::uint32_t index) override;
  void set(const math::bool2& value, std::uint32_t index) override;
  void set(const math::int4& value, std::uint32_t index) override;
  void set(const math::int3& value, std::uint32_t index) override;
  void set(const math::int2& value, std::uint32_t index) override;
  void set(const math::uint4& value, std::uint32_t index) override;
  void set(const math::uint3& value, std::uint32_t index) override;
  void set(const math::uint2& value, std::uint32_t index) override;
  void set(const math::float4x4& value, std::uint32_t index) override;
  void set(const math::float3x3& value, std::uint32_t index) override;
  void set(const math::float2x2& value, std::uint32_t index) override;
  void set(const math::float4& value, std::uint32_t index) override;
  void set(const math::float3& value, std::uint32_t index) override;
  void set(const math::float2& value, std::uint32_t index) override;
  void set(bool value, std::uint32_t index) override;
  void set(const void* bytes, std::uint64_t size, std::uint32_t index) override;
  void set(const std::shared_ptr<MemoryHolder>& buffer, std::uint32_t index) override;
  void set(const std::shared_ptr<TextureHolder>& texture, std::uint32_t index) override;
  void set_output(const std::shared_ptr<TextureHolder>& texture, std::uint32_t index) override;
  void set_local(std::uint64_t bytes, std::uint32_t index) override;

  // Every launch sets every argument: the kernel object is shared per context and would
  // otherwise keep another launch's arguments (and memory objects that may be gone).
  void begin_launch();
  void require_all_arguments();
  // Drops the launch's references to its output textures, so that a pool lease bound as an
  // output returns when its holder lets go, not at the kernel's next launch.
  void end_launch();

  // Output textures (set_output, or set at an argument the kernel declares as written) that
  // are also bound at another index of this launch.
  struct Alias {
    std::uint32_t index;
    std::shared_ptr<TextureHolder> texture;
  };
  std::vector<Alias> aliased_outputs() const;

 private:
  void mark(std::uint32_t index);
  void bind(const std::shared_ptr<TextureHolder>& texture, std::uint32_t index, bool output);

  cl_kernel kernel_;
  const impl::Function& function_;
  std::vector<bool> set_;
  std::vector<const void*> memory_;  // memory object bound at each index, for textures and buffers
  std::vector<Alias> outputs_;
  std::vector<bool> written_;  // per argument: the kernel declares it a written image
};

}  // namespace opencl
}  // namespace lumidrex
