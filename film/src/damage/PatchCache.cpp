/*
 * Holds two process-wide caches for damage patches. patch_cache decodes an image into a texture
 * once per command queue and image; patch_params_cache keeps the first random index and placement
 * drawn for a slot, so a patch stays put from frame to frame while its settings do. Each cache
 * guards its maps with its own lock, and exceptions thrown during a lookup become a fallback
 * result instead of reaching the caller.
 */
#include "lumidrex/film/damage/PatchCache.h"

#include <cmath>
#include <stdexcept>

#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/gpu/TextureInput.h"

namespace lumidrex {
namespace impl {
namespace {

// A raw setting as a whole number: truncated toward zero, 0 below zero or for NaN.
std::uint64_t whole(float value) { return value > 0.0f ? static_cast<std::uint64_t>(std::trunc(value)) : 0; }

}  // namespace

std::size_t patch_cache::KeyHash::operator()(const Key& k) const noexcept {
  std::uint64_t h = fnv1a64_mix(0xcbf29ce484222325ULL, reinterpret_cast<std::uintptr_t>(k.queue));
  for (const std::uint64_t v : {k.image_id, k.index, k.bytes, k.width, k.height}) h = fnv1a64_mix(h, v);
  return static_cast<std::size_t>(h);
}

std::shared_ptr<TextureHolder> patch_cache::texture_for(const void* command_queue,
                                                        const std::shared_ptr<const states::PatchImage>& image,
                                                        std::uint64_t index) {
  if (!image || image->bytes.empty()) return nullptr;
  try {
    // The key does not look at the pixels: two images of one patch with equal byte count and
    // dimensions differ only by index, so an index must keep naming the same image.
    const Key key{command_queue, image->patch_id, index, image->bytes.size(), image->width, image->height};
    {
      // The lock is released before decoding, so a slow image does not hold up other lookups. Two
      // threads may then decode the same image; the later insert replaces the earlier texture,
      // which lives on through the pointer already returned.
      std::lock_guard guard(lock_);
      const auto found = textures_.find(key);
      if (found != textures_.end()) return found->second.texture;
    }
    lumidrex::TextureInput input(command_queue, TextureDesc::PixelFormat::float32);
    const Error error = input.load_from_image(image->bytes);
    if (error) {
      log_error(true, " **** patch_cache PATCH cache error: image buffer is not VALID. message = %s",
                error.message().c_str());
      // Nothing is stored on failure, so the next request tries to decode again.
      return nullptr;
    }
    // The key holds only the queue's address, which could be reused once the queue is gone; the
    // entry therefore keeps the queue along with the texture.
    Entry entry{input.get_texture(), RetainedQueue(command_queue)};
    std::lock_guard guard(lock_);
    return textures_.insert_or_assign(key, std::move(entry)).first->second.texture;
  } catch (const std::exception& error) {
    log_error(true, " **** patch_cache PATCH cache exception: %s", error.what());
  } catch (...) {
    log_error(true, " **** patch_cache PATCH cache exception: %s", "unknown error");
  }
  return nullptr;
}

void patch_cache::clear() {
  std::lock_guard guard(lock_);
  textures_.clear();
}

std::size_t patch_cache::size() const {
  std::lock_guard guard(lock_);
  return textures_.size();
}

std::size_t patch_params_cache::KeyHash::operator()(const Key& k) const noexcept {
  std::uint64_t h = k.id;
  for (const std::uint64_t v : {k.slot, k.scale, k.size_balance, k.negative_balance}) h = fnv1a64_mix(h, v);
  return static_cast<std::size_t>(h);
}

patch_params_cache::Key patch_params_cache::slot_key(const states::PatchState& state, std::uint64_t slot) {
  // Whole numbers keep small changes from causing a new draw: scales 12.2 and 12.9 both give 12,
  // while 13.0 selects another entry. Settings outside the key, such as opacity, do not select a
  // new one.
  return {fnv1a64(state.id), slot, whole(state.scale.value), whole(state.size_balance.value),
          whole(state.negative_balance.value)};
}

std::uint64_t patch_params_cache::index_for(std::uint64_t drawn, const states::PatchState& state,
                                            std::uint64_t slot) {
  try {
    const Key key = slot_key(state, slot);
    std::lock_guard guard(lock_);
    // try_emplace ignores drawn when the key exists, so the first draw wins.
    return indices_.try_emplace(key, drawn).first->second;
  } catch (const std::exception&) {
    // Falling back to the fresh draw still gives a usable index, though it may differ on the next
    // call.
    return drawn;
  }
}

patch_params_t patch_params_cache::params_for(const patch_params_t& drawn, const states::PatchState& state,
                                              std::uint64_t slot) {
  try {
    const Key key = slot_key(state, slot);
    std::lock_guard guard(lock_);
    return params_.try_emplace(key, drawn).first->second;
  } catch (const std::exception& error) {
    log_error(true, " **** patch_params_cache PATCH cache exception: %s", error.what());
    // Unlike index_for, a failure here discards the draw and returns a value-initialised patch.
    return patch_params_t{};
  }
}

}  // namespace impl

const std::shared_ptr<impl::patch_cache>& patch_cache_instance() {
  static const auto cache = std::make_shared<impl::patch_cache>();
  return cache;
}

const std::shared_ptr<impl::patch_params_cache>& patch_params_cache_instance() {
  static const auto cache = std::make_shared<impl::patch_params_cache>();
  return cache;
}

}  // namespace lumidrex
