/*
 * Lends out textures and takes them back through the deleter of the returned pointer. texture()
 * derives a key from the queue and the description; take() moves a matching item out of the idle
 * list or counts a miss, after which a texture is made. When the last copy of a lease drops,
 * give_back() puts a marker on the holder's queue and returns the item to the front of the list,
 * where trim() applies the capacity. One mutex guards the list, the capacity and the counters.
 */
#include "lumidrex/framework/effects/GrainCanvasCache.h"

#include <list>
#include <mutex>
#include <tuple>
#include <type_traits>

#include "lumidrex/gpu/opencl/OpenCL.h"

namespace lumidrex {
namespace impl {
namespace {

cl_command_queue cl_queue(const void* command_queue) {
  return static_cast<cl_command_queue>(const_cast<void*>(command_queue));
}

// What a texture is and where it can serve: the context and device of a queue, and the description.
struct CanvasKey {
  const void* context = nullptr;
  const void* device = nullptr;
  std::uint64_t width = 0, height = 0, depth = 0, channels = 0;
  std::uint32_t pixel_format = 0, type = 0, mem_flags = 0;

  // A field that decides whether a texture can be reused has to be listed here, or unlike textures
  // compare equal.
  auto tie() const { return std::tie(context, device, width, height, depth, channels, pixel_format, type, mem_flags); }
  bool operator==(const CanvasKey& other) const { return tie() == other.tie(); }
};

CanvasKey key_of(const void* command_queue, const TextureDesc& desc) {
  CanvasKey key;
  cl_context context = nullptr;
  cl_device_id device = nullptr;
  auto* queue = cl_queue(command_queue);
  if (!queue || clGetCommandQueueInfo(queue, CL_QUEUE_CONTEXT, sizeof context, &context, nullptr) != CL_SUCCESS ||
      clGetCommandQueueInfo(queue, CL_QUEUE_DEVICE, sizeof device, &device, nullptr) != CL_SUCCESS)
    throw texture::memory_exception("Unable to get the OpenCL context of a grain texture");
  key.context = context;
  key.device = device;
  key.width = desc.width;
  key.height = desc.height;
  key.depth = desc.depth;
  key.channels = desc.channels;
  key.pixel_format = static_cast<std::uint32_t>(desc.pixel_format);
  key.type = static_cast<std::uint32_t>(desc.type);
  key.mem_flags = desc.mem_flags;
  return key;
}

}  // namespace

struct GrainCanvasCache : std::enable_shared_from_this<GrainCanvasCache> {
  // A texture and, while idle, the marker after its last holder's work (empty: nothing pending).
  struct Item {
    CanvasKey key;
    std::uint64_t bytes = 0;
    std::shared_ptr<TextureHolder> texture;
    std::shared_ptr<std::remove_pointer_t<cl_event>> released;
  };

  mutable std::mutex mutex;
  std::list<Item> idle;  // front: most recently returned
  std::uint64_t capacity = lumidrex::GrainCanvasCache::kDefaultCapacity;
  lumidrex::GrainCanvasCache::Stats stats;

  // With the mutex held: moves the oldest idle items beyond the capacity into `released`, so
  // that they die outside the lock.
  void trim(std::list<Item>& released) {
    // Three idle items of 250 MiB under a capacity of 600 MiB: 750 exceeds it, the oldest goes and
    // 500 stay.
    while (stats.idle_bytes > capacity && !idle.empty()) {
      stats.idle_bytes -= idle.back().bytes;
      --stats.idle_items;
      ++stats.evictions;
      released.splice(released.end(), idle, std::prev(idle.end()));
    }
  }

  bool take(const CanvasKey& key, Item& out) {
    std::lock_guard lock(mutex);
    // Counted on a hit and on a miss alike, so a caller that then fails has to call
    // cancel_lease().
    ++stats.leased_items;
    for (auto it = idle.begin(); it != idle.end(); ++it) {
      if (!(it->key == key)) continue;
      ++stats.hits;
      stats.idle_bytes -= it->bytes;
      --stats.idle_items;
      // key may refer to out.key, as in texture(), so it is not read after this move.
      out = std::move(*it);
      idle.erase(it);
      return true;
    }
    ++stats.misses;
    return false;
  }

  void drop_idle(const CanvasKey* of) {
    // Declared before the lock and so destroyed after it: the items die with the mutex already
    // open.
    std::list<Item> released;
    std::lock_guard lock(mutex);
    for (auto it = idle.begin(); it != idle.end();) {
      // Taken before the splice, which moves the current node into the other list.
      const auto next = std::next(it);
      if (!of || (it->key.context == of->context && it->key.device == of->device)) {
        stats.idle_bytes -= it->bytes;
        --stats.idle_items;
        released.splice(released.end(), idle, it);
      }
      it = next;
    }
  }

  // The holder's queue gets a marker that the next lease waits for; without one (the marker
  // failed) the queue is finished here. A texture whose queue fails both is not kept.
  void give_back(Item item, const void* command_queue) {
    auto* queue = cl_queue(command_queue);
    cl_event marker = nullptr;
    if (clEnqueueMarkerWithWaitList(queue, 0, nullptr, &marker) == CL_SUCCESS) {
      item.released.reset(marker, clReleaseEvent);
    } else if (clFinish(queue) != CL_SUCCESS) {
      cancel_lease();
      return;
    }
    std::list<Item> released;
    std::lock_guard lock(mutex);
    --stats.leased_items;
    stats.idle_bytes += item.bytes;
    ++stats.idle_items;
    // Added before trimming: a texture larger than the whole capacity pushes out the others and
    // then leaves itself.
    idle.push_front(std::move(item));
    trim(released);
  }

  void cancel_lease() {
    std::lock_guard lock(mutex);
    --stats.leased_items;
  }
};

}  // namespace impl

GrainCanvasCache& GrainCanvasCache::shared() {
  static GrainCanvasCache cache;
  return cache;
}

GrainCanvasCache::GrainCanvasCache() : impl_(std::make_shared<impl::GrainCanvasCache>()) {}
GrainCanvasCache::~GrainCanvasCache() = default;

std::shared_ptr<TextureHolder> GrainCanvasCache::texture(const void* command_queue, const TextureDesc& desc) {
  impl::GrainCanvasCache::Item item;
  item.key = impl::key_of(command_queue, desc);
  if (impl_->take(item.key, item)) {
    // The last holder may have used another queue: this one waits for its work on the device.
    if (item.released) {
      // The barrier holds back later commands of this queue without blocking the thread; the
      // blocking wait is tried only when the barrier cannot be enqueued.
      cl_event released = item.released.get();
      if (clEnqueueBarrierWithWaitList(impl::cl_queue(command_queue), 1, &released, nullptr) != CL_SUCCESS &&
          clWaitForEvents(1, &released) != CL_SUCCESS) {
        impl_->cancel_lease();
        throw texture::memory_exception("Unable to wait for the last use of a grain texture");
      }
      item.released.reset();
    }
  } else {
    // Counts four channels whatever desc.channels says: 4096 x 4096 x 1 at 4 bytes a channel is
    // 268,435,456.
    item.bytes = desc.width * desc.height * desc.depth * 4 * bytes_per_channel(desc.pixel_format);
    try {
      try {
        item.texture = TextureHolder::Make(command_queue, desc);
      } catch (const texture::memory_exception&) {
        // The cache's references to the idle textures are gone before this returns, ahead of the
        // second attempt. If that fails too, the outer handler undoes the lease counted by take().
        impl_->drop_idle(&item.key);
        item.texture = TextureHolder::Make(command_queue, desc);
      }
    } catch (...) {
      impl_->cancel_lease();
      throw;
    }
  }
  TextureHolder* raw = item.texture.get();
  // Weak, so that a lease may outlive the cache: the item then dies with the deleter instead of
  // returning. command_queue is captured as a bare pointer that give_back() uses, so the queue has
  // to live as long as the lease.
  std::weak_ptr<impl::GrainCanvasCache> cache = impl_;
  return std::shared_ptr<TextureHolder>(raw, [cache, command_queue, item = std::move(item)](TextureHolder*) mutable {
    if (auto owner = cache.lock()) owner->give_back(std::move(item), command_queue);
  });
}

void GrainCanvasCache::set_capacity(std::uint64_t bytes) {
  std::list<impl::GrainCanvasCache::Item> released;
  std::lock_guard lock(impl_->mutex);
  impl_->capacity = bytes;
  impl_->trim(released);
}

std::uint64_t GrainCanvasCache::capacity() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->capacity;
}

GrainCanvasCache::Stats GrainCanvasCache::stats() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->stats;
}

// A null key matches every context and device; these releases do not count as evictions.
void GrainCanvasCache::clear() { impl_->drop_idle(nullptr); }

}  // namespace lumidrex
