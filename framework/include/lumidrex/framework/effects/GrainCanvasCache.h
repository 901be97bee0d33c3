#pragma once
// The film grain's canvas textures (up to 273 MB each in float): kept across frames per device
// and description, shared by every queue of the device. A lease is exclusive; when it drops,
// the texture waits idle for the next lease, on any queue of the same context and device,
// which first waits on the GPU for the last holder's work. Idle textures beyond the capacity
// leave least recently used first.

#include <cstdint>
#include <memory>

#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

namespace impl {
struct GrainCanvasCache;
}

class GrainCanvasCache {
 public:
  // Idle bytes kept when nothing else is set: two full canvases in float.
  static constexpr std::uint64_t kDefaultCapacity = std::uint64_t{600} << 20;

  struct Stats {
    std::uint64_t hits = 0;       // leases served from idle textures
    std::uint64_t misses = 0;     // leases that made a new texture
    std::uint64_t evictions = 0;  // idle textures released to keep within the capacity
    std::uint64_t idle_items = 0;
    std::uint64_t idle_bytes = 0;
    std::uint64_t leased_items = 0;
  };

  // The process-wide cache.
  static GrainCanvasCache& shared();

  GrainCanvasCache();
  ~GrainCanvasCache();
  GrainCanvasCache(const GrainCanvasCache&) = delete;
  GrainCanvasCache& operator=(const GrainCanvasCache&) = delete;

  // A texture of exactly this description for the queue that nobody else holds; its content is
  // undefined. Out of device memory, the idle textures of the device are released and the
  // allocation retried once before texture::memory_exception leaves.
  std::shared_ptr<TextureHolder> texture(const void* command_queue, const TextureDesc& desc);

  void set_capacity(std::uint64_t bytes);
  std::uint64_t capacity() const;
  Stats stats() const;
  // Releases every idle texture; leased ones return as usual.
  void clear();

 private:
  std::shared_ptr<impl::GrainCanvasCache> impl_;
};

}  // namespace lumidrex
