#pragma once
// The two process-wide caches of the film-damage patches: decoded patch textures per command
// queue, and the image index and record of every frozen slot.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "lumidrex/film/damage/PatchBundle.h"
#include "lumidrex/gpu/QueueCache.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/state/PatchState.h"
#include "shared/PatchParams.h"

namespace lumidrex {
namespace impl {

// Patch images decoded into float RGBA textures, once per queue, image and drawn index.
// Entries stay until clear() and keep their queue retained, so that its handle in a key cannot
// come back as another queue's. Lookups and insertions hold the lock; decoding runs outside it,
// so two threads missing one key both decode and the later insertion wins.
class patch_cache {
 public:
  // Exactly what tells two entries apart; nothing is summed.
  struct Key {
    const void* queue = nullptr;
    std::uint64_t image_id = 0;  // the image's type id hash
    std::uint64_t index = 0;     // the index the caller drew
    std::uint64_t bytes = 0;     // size of the PNG
    std::uint64_t width = 0, height = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };

  // The texture of image on queue; empty for an empty image, no PNG bytes, or bytes that do
  // not decode (logged; the next call tries again). Never throws.
  std::shared_ptr<TextureHolder> texture_for(const void* command_queue,
                                             const std::shared_ptr<const states::PatchImage>& image,
                                             std::uint64_t index);
  // Drops every entry; textures that kernels hold stay alive through their own pointers.
  void clear();
  std::size_t size() const;

 private:
  struct Entry {
    std::shared_ptr<TextureHolder> texture;
    RetainedQueue queue;
  };
  std::unordered_map<Key, Entry, KeyHash> textures_;
  mutable std::mutex lock_;
};

// What a frozen slot keeps: its image index and its drawn record, stored the first time and
// handed back from then on, for the life of the process.
class patch_params_cache {
 public:
  // The type id, the slot and the raw scale, size balance and negative balance truncated to
  // whole numbers: changing one of these starts a new arrangement, nothing else does.
  struct Key {
    std::uint64_t id = 0;  // hash of the type id
    std::uint64_t slot = 0;
    std::uint64_t scale = 0, size_balance = 0, negative_balance = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };
  static Key slot_key(const states::PatchState& state, std::uint64_t slot);

  // The stored index of the slot; the first caller's drawn index is stored.
  std::uint64_t index_for(std::uint64_t drawn, const states::PatchState& state, std::uint64_t slot);
  // The stored record of the slot; the first caller's drawn record is stored.
  patch_params_t params_for(const patch_params_t& drawn, const states::PatchState& state, std::uint64_t slot);

 private:
  std::unordered_map<Key, patch_params_t, KeyHash> params_;
  std::unordered_map<Key, std::uint64_t, KeyHash> indices_;
  std::mutex lock_;
};

}  // namespace impl

// The process-wide caches, made on the first call.
const std::shared_ptr<impl::patch_cache>& patch_cache_instance();
const std::shared_ptr<impl::patch_params_cache>& patch_params_cache_instance();

}  // namespace lumidrex
