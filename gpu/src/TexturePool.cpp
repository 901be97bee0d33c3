#include "lumidrex/gpu/TexturePool.h"

#include <list>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <type_traits>

#include "lumidrex/core/Log.h"
#include "lumidrex/gpu/opencl/OpenCL.h"

namespace lumidrex {
namespace impl {
namespace {

cl_command_queue cl_queue(const void* command_queue) {
  return static_cast<cl_command_queue>(const_cast<void*>(command_queue));
}

// What an item is: where it serves (its queue, or with device sharing none, and its context and
// device), and either a texture description or a buffer length.
struct PoolKey {
  const void* queue = nullptr;
  const void* context = nullptr;
  const void* device = nullptr;
  bool is_texture = true;
  std::uint64_t width = 0, height = 0, depth = 0, channels = 0, length = 0;
  std::uint32_t pixel_format = 0, type = 0, mem_flags = 0;

  auto tie() const {
    return std::tie(queue, context, device, is_texture, width, height, depth, channels, length, pixel_format, type,
                    mem_flags);
  }
  bool operator==(const PoolKey& other) const { return tie() == other.tie(); }
};

PoolKey place_key(const void* command_queue, lumidrex::TexturePool::Sharing sharing) {
  cl_context context = nullptr;
  cl_device_id device = nullptr;
  auto* queue = cl_queue(command_queue);
  if (!queue || clGetCommandQueueInfo(queue, CL_QUEUE_CONTEXT, sizeof context, &context, nullptr) != CL_SUCCESS ||
      clGetCommandQueueInfo(queue, CL_QUEUE_DEVICE, sizeof device, &device, nullptr) != CL_SUCCESS)
    throw texture::memory_exception("Unable to get OpenCL context");
  PoolKey key;
  key.queue = sharing == lumidrex::TexturePool::Sharing::queue ? command_queue : nullptr;
  key.context = context;
  key.device = device;
  return key;
}

PoolKey texture_key(const void* queue, const TextureDesc& desc, lumidrex::TexturePool::Sharing sharing) {
  PoolKey key = place_key(queue, sharing);
  key.width = desc.width;
  key.height = desc.height;
  key.depth = desc.depth;
  key.channels = desc.channels;
  key.pixel_format = static_cast<std::uint32_t>(desc.pixel_format);
  key.type = static_cast<std::uint32_t>(desc.type);
  key.mem_flags = desc.mem_flags;
  return key;
}

// The device always holds four channels per texel.
std::uint64_t texture_bytes(const TextureDesc& desc) {
  return desc.width * desc.height * desc.depth * 4 * bytes_per_channel(desc.pixel_format);
}

void zero_fill(const std::shared_ptr<TextureHolder>& texture) {
  const cl_uint4 zero{};
  auto* queue = static_cast<cl_command_queue>(const_cast<void*>(texture->get_command_queue()));
  auto* image = static_cast<cl_mem>(texture->get_memory());
  const std::size_t origin[3] = {0, 0, 0};
  const std::size_t region[3] = {texture->get_width(), texture->get_height(), texture->get_depth()};
  if (clEnqueueFillImage(queue, image, &zero, origin, region, 0, nullptr, nullptr) != CL_SUCCESS)
    throw texture::memory_exception("Unable to clear a work texture");
}

}  // namespace

struct TexturePool : std::enable_shared_from_this<TexturePool> {
  // With device sharing, `released` marks the end of the last holder's work on its queue.
  struct Idle {
    PoolKey key;
    std::uint64_t bytes = 0;
    std::shared_ptr<TextureHolder> texture;
    std::shared_ptr<MemoryHolder> buffer;
    std::shared_ptr<std::remove_pointer_t<cl_event>> released;
  };

  TexturePool(lumidrex::TexturePool::Sharing how, std::uint64_t bytes) : sharing(how), capacity(bytes) {}

  const lumidrex::TexturePool::Sharing sharing;
  mutable std::mutex mutex;
  std::list<Idle> idle;  // front: most recently returned
  std::uint64_t capacity;
  lumidrex::TexturePool::Stats stats;

  // With the mutex held: the idle item of this key, taken out of the list, or nothing.
  std::list<Idle>::iterator find(const PoolKey& key) {
    for (auto it = idle.begin(); it != idle.end(); ++it)
      if (it->key == key) return it;
    return idle.end();
  }

  // With the mutex held: releases the oldest idle items until the idle bytes fit. The
  // released holders are handed back so that they die outside the lock.
  void trim(std::list<Idle>& released) {
    while (stats.idle_bytes > capacity && !idle.empty()) {
      stats.idle_bytes -= idle.back().bytes;
      --stats.idle_items;
      ++stats.evictions;
      released.splice(released.end(), idle, std::prev(idle.end()));
    }
  }

  // With device sharing the holder's queue gets a marker that the next lease waits for, or is
  // finished here when the marker fails; an item whose queue fails both is not kept.
  void give_back(Idle item, const void* command_queue) {
    if (sharing == lumidrex::TexturePool::Sharing::device) {
      cl_event marker = nullptr;
      if (clEnqueueMarkerWithWaitList(cl_queue(command_queue), 0, nullptr, &marker) == CL_SUCCESS) {
        item.released.reset(marker, clReleaseEvent);
      } else if (clFinish(cl_queue(command_queue)) != CL_SUCCESS) {
        cancel_lease();
        return;
      }
    }
    std::list<Idle> released;
    std::lock_guard lock(mutex);
    --stats.leased_items;
    stats.idle_bytes += item.bytes;
    ++stats.idle_items;
    idle.push_front(std::move(item));
    trim(released);
  }

  // Every idle item, or those that serve the place of `of`.
  void drop_idle(const PoolKey* of) {
    std::list<Idle> released;
    std::lock_guard lock(mutex);
    for (auto it = idle.begin(); it != idle.end();) {
      const auto next = std::next(it);
      if (!of || (it->key.queue == of->queue && it->key.context == of->context && it->key.device == of->device)) {
        stats.idle_bytes -= it->bytes;
        --stats.idle_items;
        released.splice(released.end(), idle, it);
      }
      it = next;
    }
  }

  // A lease over `item`: the holder goes back to the pool when the last reference drops,
  // or dies with the lease when the pool is already gone.
  template <class Holder>
  std::shared_ptr<Holder> lease(Idle item, std::shared_ptr<Holder> Idle::* member, const void* command_queue) {
    Holder* raw = (item.*member).get();
    std::weak_ptr<TexturePool> pool = weak_from_this();
    return std::shared_ptr<Holder>(raw, [pool, command_queue, item = std::move(item)](Holder*) mutable {
      if (auto owner = pool.lock()) owner->give_back(std::move(item), command_queue);
    });
  }

  // An item taken for a queue waits on the device for its last holder's work, if any.
  void await_release(Idle& item, const void* command_queue) {
    if (!item.released) return;
    cl_event event = item.released.get();
    if (clEnqueueBarrierWithWaitList(cl_queue(command_queue), 1, &event, nullptr) != CL_SUCCESS &&
        clWaitForEvents(1, &event) != CL_SUCCESS) {
      cancel_lease();
      throw texture::memory_exception("Unable to wait for the last use of a work texture");
    }
    item.released.reset();
  }

  // Takes an idle item of the key, or counts a miss; returns whether it found one.
  bool take(const PoolKey& key, Idle& out) {
    std::lock_guard lock(mutex);
    ++stats.leased_items;
    if (auto it = find(key); it != idle.end()) {
      ++stats.hits;
      stats.idle_bytes -= it->bytes;
      --stats.idle_items;
      out = std::move(*it);
      idle.erase(it);
      return true;
    }
    ++stats.misses;
    return false;
  }

  void cancel_lease() {
    std::lock_guard lock(mutex);
    --stats.leased_items;
  }
};

}  // namespace impl

TexturePool& TexturePool::shared() {
  static TexturePool pool;
  return pool;
}

TexturePool::TexturePool(Sharing sharing, std::uint64_t capacity)
    : impl_(std::make_shared<impl::TexturePool>(sharing, capacity)) {}
TexturePool::~TexturePool() = default;

std::shared_ptr<TextureHolder> TexturePool::texture(const void* command_queue, const TextureDesc& desc, bool zeroed) {
  impl::TexturePool::Idle item;
  item.key = impl::texture_key(command_queue, desc, impl_->sharing);
  if (impl_->take(item.key, item)) {
    impl_->await_release(item, command_queue);
  } else {
    item.bytes = impl::texture_bytes(desc);
    try {
      try {
        item.texture = TextureHolder::Make(command_queue, desc);
      } catch (const texture::memory_exception&) {
        // Idle textures of this queue may be what fills the device: release them and retry once.
        impl_->drop_idle(&item.key);
        item.texture = TextureHolder::Make(command_queue, desc);
      }
    } catch (...) {
      impl_->cancel_lease();
      throw;
    }
  }
  if (zeroed) impl::zero_fill(item.texture);
  return impl_->lease(std::move(item), &impl::TexturePool::Idle::texture, command_queue);
}

std::shared_ptr<MemoryHolder> TexturePool::buffer(const void* command_queue, std::uint64_t length) {
  impl::TexturePool::Idle item;
  item.key = impl::place_key(command_queue, impl_->sharing);
  item.key.is_texture = false;
  item.key.length = length;
  if (impl_->take(item.key, item)) {
    impl_->await_release(item, command_queue);
  } else {
    item.bytes = length;
    try {
      try {
        item.buffer = MemoryHolder::Make(command_queue, length);
      } catch (const std::runtime_error&) {
        impl_->drop_idle(&item.key);
        item.buffer = MemoryHolder::Make(command_queue, length);
      }
    } catch (...) {
      impl_->cancel_lease();
      throw;
    }
  }
  return impl_->lease(std::move(item), &impl::TexturePool::Idle::buffer, command_queue);
}

void TexturePool::set_capacity(std::uint64_t bytes) {
  std::list<impl::TexturePool::Idle> released;
  std::lock_guard lock(impl_->mutex);
  impl_->capacity = bytes;
  impl_->trim(released);
}

std::uint64_t TexturePool::capacity() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->capacity;
}

TexturePool::Stats TexturePool::stats() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->stats;
}

void TexturePool::clear() { impl_->drop_idle(nullptr); }
void TexturePool::clear(const void* command_queue) {
  const auto place = impl::place_key(command_queue, impl_->sharing);
  impl_->drop_idle(&place);
}

}  // namespace lumidrex
