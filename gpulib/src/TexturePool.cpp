#include "lumidrex/gpu/TexturePool.h"

#include <list>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include "lumidrex/core/Log.h"
#include "lumidrex/gpu/opencl/OpenCL.h"

namespace lumidrex {
namespace impl {
namespace {

// What an item is: its queue and context, and either a texture description or a buffer length.
struct PoolKey {
  const void* queue = nullptr;
  const void* context = nullptr;
  bool is_texture = true;
  std::uint64_t width = 0, height = 0, depth = 0, channels = 0, length = 0;
  std::uint32_t pixel_format = 0, type = 0, mem_flags = 0;

  auto tie() const {
    return std::tie(queue, context, is_texture, width, height, depth, channels, length, pixel_format, type, mem_flags);
  }
  bool operator==(const PoolKey& other) const { return tie() == other.tie(); }
};

const void* context_of(const void* command_queue) {
  cl_context context = nullptr;
  auto* queue = static_cast<cl_command_queue>(const_cast<void*>(command_queue));
  if (!queue || clGetCommandQueueInfo(queue, CL_QUEUE_CONTEXT, sizeof context, &context, nullptr) != CL_SUCCESS)
    throw texture::memory_exception("Unable to get OpenCL context");
  return context;
}

PoolKey texture_key(const void* queue, const TextureDesc& desc) {
  PoolKey key;
  key.queue = queue;
  key.context = context_of(queue);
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
  struct Idle {
    PoolKey key;
    std::uint64_t bytes = 0;
    std::shared_ptr<TextureHolder> texture;
    std::shared_ptr<MemoryHolder> buffer;
  };

  mutable std::mutex mutex;
  std::list<Idle> idle;  // front: most recently returned
  std::uint64_t capacity = lumidrex::TexturePool::kDefaultCapacity;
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

  void give_back(Idle item) {
    std::list<Idle> released;
    std::lock_guard lock(mutex);
    --stats.leased_items;
    stats.idle_bytes += item.bytes;
    ++stats.idle_items;
    idle.push_front(std::move(item));
    trim(released);
  }

  void drop_idle(const void* queue, bool every_queue) {
    std::list<Idle> released;
    std::lock_guard lock(mutex);
    for (auto it = idle.begin(); it != idle.end();) {
      const auto next = std::next(it);
      if (every_queue || it->key.queue == queue) {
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
  std::shared_ptr<Holder> lease(Idle item, std::shared_ptr<Holder> Idle::* member) {
    Holder* raw = (item.*member).get();
    std::weak_ptr<TexturePool> pool = weak_from_this();
    return std::shared_ptr<Holder>(raw, [pool, item = std::move(item)](Holder*) mutable {
      if (auto owner = pool.lock()) owner->give_back(std::move(item));
    });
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

TexturePool::TexturePool() : impl_(std::make_shared<impl::TexturePool>()) {}
TexturePool::~TexturePool() = default;

std::shared_ptr<TextureHolder> TexturePool::texture(const void* command_queue, const TextureDesc& desc, bool zeroed) {
  impl::TexturePool::Idle item;
  item.key = impl::texture_key(command_queue, desc);
  if (!impl_->take(item.key, item)) {
    item.bytes = impl::texture_bytes(desc);
    try {
      try {
        item.texture = TextureHolder::Make(command_queue, desc);
      } catch (const texture::memory_exception&) {
        // Idle textures of this queue may be what fills the device: release them and retry once.
        impl_->drop_idle(command_queue, false);
        item.texture = TextureHolder::Make(command_queue, desc);
      }
    } catch (...) {
      impl_->cancel_lease();
      throw;
    }
  }
  if (zeroed) impl::zero_fill(item.texture);
  return impl_->lease(std::move(item), &impl::TexturePool::Idle::texture);
}

std::shared_ptr<MemoryHolder> TexturePool::buffer(const void* command_queue, std::uint64_t length) {
  impl::TexturePool::Idle item;
  item.key.queue = command_queue;
  item.key.context = impl::context_of(command_queue);
  item.key.is_texture = false;
  item.key.length = length;
  if (!impl_->take(item.key, item)) {
    item.bytes = length;
    try {
      try {
        item.buffer = MemoryHolder::Make(command_queue, length);
      } catch (const std::runtime_error&) {
        impl_->drop_idle(command_queue, false);
        item.buffer = MemoryHolder::Make(command_queue, length);
      }
    } catch (...) {
      impl_->cancel_lease();
      throw;
    }
  }
  return impl_->lease(std::move(item), &impl::TexturePool::Idle::buffer);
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

void TexturePool::clear() { impl_->drop_idle(nullptr, true); }
void TexturePool::clear(const void* command_queue) { impl_->drop_idle(command_queue, false); }

}  // namespace lumidrex
