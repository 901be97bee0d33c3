#pragma once
// Work textures and buffers reused across frames. One bounded pool per process, keyed by the
// command queue (with its context) and the exact description. A lease goes back to the pool
// when its last reference drops; idle items beyond the capacity leave least recently used first.
// A pool of device sharing keys its items by context and device instead: an item returned on one
// queue serves every queue of that device, each lease first waiting on the device for the last
// holder's work (a marker and a barrier), for items too large to keep one per queue.

#include <cstdint>
#include <memory>

#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

namespace impl {
struct TexturePool;
}

class TexturePool {
 public:
  // Idle bytes kept when nothing else is set: 1 GiB.
  static constexpr std::uint64_t kDefaultCapacity = std::uint64_t{1} << 30;

  struct Stats {
    std::uint64_t hits = 0;        // leases served from idle items
    std::uint64_t misses = 0;      // leases that created a new item
    std::uint64_t evictions = 0;   // idle items released to keep within the capacity
    std::uint64_t idle_items = 0;
    std::uint64_t idle_bytes = 0;
    std::uint64_t leased_items = 0;
  };

  enum class Sharing { queue, device };

  // The process-wide pool (queue sharing).
  static TexturePool& shared();

  explicit TexturePool(Sharing sharing = Sharing::queue, std::uint64_t capacity = kDefaultCapacity);
  ~TexturePool();
  TexturePool(const TexturePool&) = delete;
  TexturePool& operator=(const TexturePool&) = delete;

  // A texture of exactly this description on the queue that nobody else holds. Its content is
  // whatever an earlier lease left, or all zero with `zeroed`. Failures throw
  // texture::memory_exception (after the queue's, or device's, idle items were released and a
  // retry failed).
  std::shared_ptr<TextureHolder> texture(const void* command_queue, const TextureDesc& desc, bool zeroed = false);
  // A device-only buffer of exactly `length` bytes on the queue; failures throw std::runtime_error.
  std::shared_ptr<MemoryHolder> buffer(const void* command_queue, std::uint64_t length);

  void set_capacity(std::uint64_t bytes);
  std::uint64_t capacity() const;
  Stats stats() const;
  // Releases every idle item, or those of one queue (with device sharing: of its device); leased
  // items return as usual.
  void clear();
  void clear(const void* command_queue);

 private:
  std::shared_ptr<impl::TexturePool> impl_;
};

}  // namespace lumidrex
