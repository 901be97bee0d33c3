#pragma once
// The process-wide cache of the 3D LUT textures of the stream colour spaces: each space's table
// for a direction is uploaded once per command queue.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/gpu/CLut.h"
#include "lumidrex/gpu/QueueCache.h"

namespace lumidrex {

// The exact key of a LUT: every part compares, nothing is summed. The space's id, direction,
// expandable flag, curve switches, type and curve bases, and the table the LUT is made from.
struct StreamLutKey {
  const void* command_queue = nullptr;
  std::string id;
  std::int32_t direction = 0;
  std::uint32_t expandable = 0;
  std::uint32_t log_enabled = 0;
  std::uint32_t gamma_enabled = 0;
  std::int32_t type = 0;
  std::uint32_t log_base_bits = 0;  // the float's bits
  std::uint32_t gamma_base_bits = 0;
  std::uint32_t table_present = 0;
  std::uint32_t table_size = 0;
  const float* table_data = nullptr;

  bool operator==(const StreamLutKey& other) const = default;
};

struct StreamLutKeyHash {
  // FNV-1a over the parts; only spreads the buckets, equality decides.
  std::size_t operator()(const StreamLutKey& key) const noexcept;
};

StreamLutKey stream_lut_key(const void* command_queue, const StreamColorSpace& space,
                            QVRT_TransformDirection direction);

class StreamLutCache {
 public:
  static StreamLutCache& instance();

  // The table a direction takes: the inverse table for QVRT_Inverse, the forward one for
  // QVRT_Forward, each when present; otherwise (and for QVRT_None) the placeholder (not
  // present, one zero RGBA entry).
  static const LutDataRef& table_of(const StreamColorSpace& space, QVRT_TransformDirection direction);

  // The table of the space and direction as an N x N x N float RGBA texture on the queue, or
  // empty when it cannot be made (no data, not four channels, no device memory): nothing is
  // stored then. One lock covers the lookup with its upload.
  std::shared_ptr<CLut> get(const void* command_queue, const StreamColorSpace& space,
                            QVRT_TransformDirection direction);
  // Drops every entry (the pipeline never needs to); LUTs still held stay valid.
  void clear();
  std::size_t size() const;

  StreamLutCache() = default;
  StreamLutCache(const StreamLutCache&) = delete;
  StreamLutCache& operator=(const StreamLutCache&) = delete;

 private:
  QueueCache<StreamLutKey, CLut, StreamLutKeyHash> entries_;
};

}  // namespace lumidrex
