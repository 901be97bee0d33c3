#pragma once
// The arguments of one kernel launch, set by index, and the launch grid rule.

#include <cstdint>
#include <memory>

#include "lumidrex/core/Vector.h"
#include "lumidrex/gpu/Matrix.h"

namespace lumidrex {

struct StreamColorSpace;
struct TextureHolder;
struct MemoryHolder;

// Launch grid: global and local sizes and the number of work groups (width x height groups).
struct ComputeSize {
  std::uint64_t global_width = 0, global_height = 0, global_depth = 0;
  std::uint64_t local_width = 0, local_height = 0, local_depth = 0;
  std::uint64_t work_groups = 0;

  // 3 when depth is not 1; else 2 when global height is not 1; else 1 when local height is 1, else 2.
  std::uint32_t dimensions() const;
};

class CommandEncoder {
 public:
  struct Size {
    std::uint64_t width = 0, height = 0, depth = 0;
  };

  virtual std::uint64_t get_max_work_group_size() const = 0;

  // Local size from the work-group limit m: the group size set by set_group_size when its
  // items are within m; else (16, m/16) up to 256, (m/16, 16) up to 1024, (m/32, 32) above;
  // below 16, (m, 1). Global sizes round up to whole groups.
  virtual ComputeSize compute_size(const std::shared_ptr<TextureHolder>& texture) const;
  virtual ComputeSize compute_size(const Size& size) const;
  virtual ComputeSize compute_size(std::uint64_t width, std::uint64_t height, std::uint64_t depth) const;

  virtual void set(const StreamColorSpace& value, std::uint32_t index) = 0;
  virtual void set(const math::bool4& value, std::uint32_t index) = 0;
  virtual void set(const math::bool3& value, std::uint32_t index) = 0;
  virtual void set(const math::bool2& value, std::uint32_t index) = 0;
  virtual void set(const math::int4& value, std::uint32_t index) = 0;
  virtual void set(const math::int3& value, std::uint32_t index) = 0;
  virtual void set(const math::int2& value, std::uint32_t index) = 0;
  virtual void set(const math::uint4& value, std::uint32_t index) = 0;
  virtual void set(const math::uint3& value, std::uint32_t index) = 0;
  virtual void set(const math::uint2& value, std::uint32_t index) = 0;
  virtual void set(const math::float4x4& value, std::uint32_t index) = 0;
  virtual void set(const math::float3x3& value, std::uint32_t index) = 0;
  virtual void set(const math::float2x2& value, std::uint32_t index) = 0;
  virtual void set(const math::float4& value, std::uint32_t index) = 0;
  virtual void set(const math::float3& value, std::uint32_t index) = 0;
  virtual void set(const math::float2& value, std::uint32_t index) = 0;
  virtual void set(float value, std::uint32_t index);
  virtual void set(std::uint32_t value, std::uint32_t index);
  virtual void set(std::uint16_t value, std::uint32_t index);
  virtual void set(std::uint8_t value, std::uint32_t index);
  virtual void set(std::int32_t value, std::uint32_t index);
  virtual void set(std::int16_t value, std::uint32_t index);
  virtual void set(std::int8_t value, std::uint32_t index);
  virtual void set(char value, std::uint32_t index);
  virtual void set(bool value, std::uint32_t index) = 0;
  virtual void set(const void* bytes, std::uint64_t size, std::uint32_t index) = 0;
  virtual void set(const std::shared_ptr<MemoryHolder>& buffer, std::uint32_t index) = 0;
  virtual void set(const std::shared_ptr<TextureHolder>& texture, std::uint32_t index) = 0;
  // A texture that the launch writes. When the same texture is also bound for reading, the
  // launch writes a scratch texture that is copied over it afterwards, unless the function
  // reads only each work item's own texel (Function::set_reads_own_texel_only). set() at an
  // argument that the kernel declares write_only or read_write counts as set_output too.
  virtual void set_output(const std::shared_ptr<TextureHolder>& texture, std::uint32_t index) = 0;
  // The work group of this encoder's launches, width x height items, for a kernel whose local
  // memory follows its group; 0 x 0 returns to the rule of compute_size.
  void set_group_size(std::uint64_t width, std::uint64_t height);
  // A __local buffer of that many bytes for each work group (sized from compute_size's local
  // sizes). The base encoder has no local memory and throws std::logic_error.
  virtual void set_local(std::uint64_t bytes, std::uint32_t index);
  virtual ~CommandEncoder() = default;

 private:
  std::uint64_t group_width_ = 0, group_height_ = 0;
};

}  // namespace lumidrex
