#pragma once
// Decoded, fitted and cut gate frames and perforation strips of the current film format and
// overscan settings, shared by every render of the process.

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <unordered_map>

#include "lumidrex/film/gate/OverscanBundleDefinition.h"
#include "lumidrex/gpu/QueueCache.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/state/Overscan.h"

namespace lumidrex {

// A gate frame fitted to a target and cut into four pieces: the left and right quarters at
// full height, and the top and bottom quarter-height bands of the middle half between them.
struct OverscanSplit {
  TextureDesc desc;  // the whole fitted frame
  std::shared_ptr<TextureHolder> gate_left;
  std::shared_ptr<TextureHolder> gate_right;
  std::shared_ptr<TextureHolder> gate_top;
  std::shared_ptr<TextureHolder> gate_bottom;
};

// A perforation strip fitted to a target's height and softened.
struct PerfSplit {
  std::shared_ptr<TextureHolder> texture;
};

namespace impl {

// Entries are kept under an exact key (queue, format, frame index, target size, PNG size,
// polarity, fit flag) until the format or the settings change, or until clear(). Returned
// splits are shared with the cache: callers only read their textures. Every member is used
// under one lock; decoding, fitting, blurring and cutting run outside it.
class gates_cache {
 public:
  struct Stats {
    std::uint64_t rebuilds = 0;
    std::uint64_t gates = 0;         // gate entries held
    std::uint64_t perforations = 0;  // perforation entries held
  };

  gates_cache();
  gates_cache(const gates_cache&) = delete;
  gates_cache& operator=(const gates_cache&) = delete;

  // Rebuilds unless a bundle with the same id is held already. A format is known by its id: one
  // id always comes with the same definition, whose image sets (not owned) live as long as the
  // cache may draw from them; the built-in formats live for the process. Debug builds stop on a
  // bundle whose id is held with other frames (same_frames).
  void set_bundle(const std::shared_ptr<const OverscanBundleDefinition>& bundle);
  // Rebuilds unless the held settings equal these (states::Overscan equality).
  void set_state(const states::Overscan& state);
  // A frame of the current gate shape fitted to target; empty without a bundle, for a shape
  // the format lacks (logged) or a frame that does not decode (logged).
  std::shared_ptr<OverscanSplit> gate_for(const void* command_queue, const TextureDesc& target, bool fit_to_height);
  // A strip of the current perforation set (the negative set in mode 0, else the positive
  // one) fitted to target; a new frame on every request.
  std::shared_ptr<PerfSplit> perforation_for(const void* command_queue, const TextureDesc& target,
                                             bool fit_to_height);
  // set_bundle and set_state, then the request, under one hold of the lock: the frame
  // matches these settings whatever other render threads set meanwhile.
  std::shared_ptr<OverscanSplit> gate_for(const std::shared_ptr<const OverscanBundleDefinition>& bundle,
                                          const states::Overscan& state, const void* command_queue,
                                          const TextureDesc& target, bool fit_to_height);
  std::shared_ptr<PerfSplit> perforation_for(const std::shared_ptr<const OverscanBundleDefinition>& bundle,
                                             const states::Overscan& state, const void* command_queue,
                                             const TextureDesc& target, bool fit_to_height);
  // Drops every entry and draws afresh; the overscan page calls it when overscan is switched off.
  void clear();
  // Restarts the frame draws from seed as right after a rebuild (no previous gate or strip,
  // so a static gate is drawn again): renders that follow the same seed get the same gates
  // and strips. Entries are kept. Otherwise the engine is seeded once from the system.
  void seed(std::uint64_t value);

  Stats stats() const;

  struct Key {
    const void* queue = nullptr;
    std::uint64_t bundle = 0;  // id hash of the format
    std::int32_t index = 0;
    std::uint64_t width = 0, height = 0;
    std::uint64_t bytes = 0;  // size of the frame's PNG
    std::int32_t polarity = 0;  // -1 gate frame, else the perforation mode's set (0 negative, 1 positive)
    bool fit_to_height = false;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };

 private:
  struct Miss;
  using Guard = std::unique_lock<std::recursive_mutex>;
  // Draw and lookup with the lock held; a miss is built after the guard is released.
  std::shared_ptr<OverscanSplit> gate_for(Guard& guard, const void* command_queue, const TextureDesc& target,
                                          bool fit_to_height);
  std::shared_ptr<PerfSplit> perforation_for(Guard& guard, const void* command_queue, const TextureDesc& target,
                                             bool fit_to_height);
  void rebuild();
  // No previous gate or strip: the next gate request draws afresh, also with a static gate.
  void forget_draws();
  // The set that perforation mode `mode` draws from.
  const ImageSet* perforation_set(std::int32_t mode) const;
  template <class Entry>
  std::shared_ptr<Entry> store(std::unordered_map<Key, std::shared_ptr<Entry>, KeyHash>& map, const Key& key,
                               std::uint64_t generation, const std::shared_ptr<Entry>& entry);

  std::shared_ptr<const OverscanBundleDefinition> bundle_;
  states::Overscan state_;
  std::unordered_map<Key, std::shared_ptr<OverscanSplit>, KeyHash> gates_;
  std::unordered_map<Key, std::shared_ptr<PerfSplit>, KeyHash> perforations_;
  // The queues of the stored entries stay retained until the next rebuild, so a released queue's
  // handle cannot come back as another queue's and find textures of the old one.
  std::unordered_map<const void*, RetainedQueue> queues_;
  mutable std::recursive_mutex lock_;
  std::mt19937_64 engine_;
  std::shared_ptr<std::uniform_int_distribution<int>> gate_draw_;
  std::shared_ptr<std::uniform_int_distribution<int>> perforation_draw_;
  int last_gate_index_ = -1;
  int last_perforation_index_ = 0;
  // Counts rebuilds; a miss that started before the latest rebuild is returned but not stored.
  std::uint64_t generation_ = 0;
};

}  // namespace impl

// The process-wide gate cache, made on the first call.
const std::shared_ptr<impl::gates_cache>& gates_cache_instance();

}  // namespace lumidrex
