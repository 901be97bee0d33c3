#pragma once
// Single-channel float buffers of an image, each at a resolution of its own.

#include <array>
#include <cstdint>
#include <memory>

#include "lumidrex/core/Vector.h"
#include "lumidrex/core/kernels/types.h"
#include "lumidrex/gpu/MemoryHolder.h"

namespace lumidrex {

struct ChannelsDesc {
  struct Scale {
    float horizontal = 1.0f;
    float vertical = 1.0f;
  };

  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::array<Scale, 4> scale{};

  // floor(width x horizontal scale), floor(height x vertical scale), in single precision.
  std::uint64_t channel_width(int index) const;
  std::uint64_t channel_height(int index) const;
};

// The per-channel curve of a split or merge.
struct ChannelsTransform {
  QVRT_TransformType type = QVRT_log_linear;
  math::float4 slope{0.0f, 0.0f, 0.0f, 0.0f};
  math::float4 offset{1.0f, 1.0f, 1.0f, 1.0f};
  std::array<std::uint32_t, 4> enabled{0, 0, 0, 0};
  QVRT_TransformDirection direction = QVRT_None;
  bool split = true;
  bool merge = true;

  // The same transform with Forward and Inverse swapped (any other direction becomes None).
  ChannelsTransform reversed() const;
};

struct ChannelsHolder : std::enable_shared_from_this<ChannelsHolder> {
  using Mask = std::array<bool, 4>;

  // An index outside 0 to 3 throws std::out_of_range.
  virtual std::uint64_t get_width(int index) const = 0;
  virtual std::uint64_t get_height(int index) const = 0;
  virtual ChannelsDesc::Scale get_scale(int index) const = 0;
  virtual ChannelsDesc get_desc() const = 0;
  // Empty when the channel has no buffer.
  virtual const std::shared_ptr<MemoryHolder>& get_channel(int index) const = 0;
  virtual std::shared_ptr<MemoryHolder>& get_channel(int index) = 0;
  virtual std::size_t size() const = 0;
  virtual ~ChannelsHolder() = default;

  // One device-only buffer per channel whose mask bit is set and whose size is not 0.
  static std::shared_ptr<ChannelsHolder> Make(const void* command_queue, const ChannelsDesc& desc, const Mask& mask);
};

}  // namespace lumidrex
