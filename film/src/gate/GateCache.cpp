/*
 * Picks gate frames and perforation strips at random from the current format's image sets and
 * keeps the finished textures for reuse. A changed bundle or state runs rebuild, which empties
 * both maps and raises generation_. A lookup draws an index and searches its map under lock_; on a
 * miss it copies what it needs into a Miss, unlocks, does the GPU work and passes the result to
 * store, which keeps it only if generation_ has not moved.
 */
#include "lumidrex/film/gate/GateCache.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>

#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/FastBlur.h"
#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/gpu/TextureInput.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace impl {
namespace {

// Strip keys hold 0 or 1 in this place, so a gate key never equals a strip key.
constexpr std::int32_t kGatePolarity = -1;
constexpr float kPerforationSoftness = 1.3f;  // blur radius of a strip, in pixels

std::uint64_t mix64(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

void log_exception(const std::exception& error) { log_error(true, "GateCache exception: %s", error.what()); }

// The shape of the held settings, or null (logged) when the format lacks it.
const PatchDefinition* find_shape(const OverscanBundleDefinition& bundle, const std::string& shape_id) {
  // Only std::runtime_error, which find_gate_shape throws for an unknown id, becomes null. The
  // pointer returned points into bundle and must not outlive it.
  try {
    return &bundle.find_gate_shape(shape_id);
  } catch (const std::runtime_error& error) {
    log_exception(error);
    return nullptr;
  }
}

// The PNG decoded into a float texture, fitted to target: the format's frame-size rule, except
// that a strip already as high as the target is kept as it is. Empty when it does not decode.
std::shared_ptr<TextureHolder> decode_and_fit(const void* queue, ImageSet::Image png,
                                              const OverscanBundleDefinition& bundle, const states::Overscan& state,
                                              const TextureDesc& target, bool fit_to_height) {
  lumidrex::TextureInput input(queue, TextureDesc::PixelFormat::float32);
  if (const Error error = input.load_from_image(png.data(), png.size())) {
    log_error(true, " **** Gate patch cache error: image buffer is not VALID. message = %s", error.message().c_str());
    return nullptr;
  }
  const auto& decoded = input.get_texture();
  const TextureDesc d = decoded->get_desc();
  if (fit_to_height && d.height == target.height) return decoded;
  const TextureDesc size = bundle.gate_texture_desc(state, target, d, fit_to_height);
  // The size rule rounds down, so a tiny target can reach zero: a strip 100 wide and 2000 high
  // fitted to height 10 gives 0.5, hence width 0.
  if (size.width == 0 || size.height == 0) return nullptr;
  auto fitted = lumidrex::TexturePool::shared().texture(queue, size);
  ResampleKernel(queue, decoded, fitted, 0, default_wait_until_completed, {}).process();
  return fitted;
}

}  // namespace

std::size_t gates_cache::KeyHash::operator()(const Key& key) const noexcept {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.queue);
  for (const std::uint64_t v : {key.bundle, static_cast<std::uint64_t>(key.index), key.width, key.height, key.bytes,
                                static_cast<std::uint64_t>(key.polarity), static_cast<std::uint64_t>(key.fit_to_height)})
    h = mix64(h, v);
  return static_cast<std::size_t>(h);
}

// What a miss takes from the cache under the lock, so that it builds without it.
struct gates_cache::Miss {
  std::shared_ptr<const OverscanBundleDefinition> bundle;
  states::Overscan state;
  // Points into *bundle, so the two have to be held together.
  const PatchDefinition* shape = nullptr;
  ImageSet::Image png;
  Key key;
  std::uint64_t generation = 0;
};

gates_cache::gates_cache() : engine_(std::random_device{}()) {}

// Formats are compared by the hash of their id: a second object with the same id is ignored, and
// textures and draw history survive. A null bundle is stored too, and lookups then return null.
void gates_cache::set_bundle(const std::shared_ptr<const OverscanBundleDefinition>& bundle) {
  std::lock_guard guard(lock_);
  if (bundle_ && bundle && fnv1a64(bundle_->id) == fnv1a64(bundle->id)) {
    assert(same_frames(*bundle_, *bundle) && "one format id, one definition");
    return;
  }
  bundle_ = bundle;
  rebuild();
}

// Equal settings must not reach rebuild. The lookups that carry settings call this each time, and
// a rebuild would drop the textures and let a static gate change its frame.
void gates_cache::set_state(const states::Overscan& state) {
  std::lock_guard guard(lock_);
  if (state_ == state) return;
  state_ = state;
  rebuild();
}

void gates_cache::clear() {
  std::lock_guard guard(lock_);
  rebuild();
}

// The same calls then draw the same indices again. Distributions may hold state of their own, so
// they are reset with the engine. Cached textures stay, as their keys carry the index.
void gates_cache::seed(std::uint64_t value) {
  std::lock_guard guard(lock_);
  engine_.seed(value);
  if (gate_draw_) gate_draw_->reset();
  if (perforation_draw_) perforation_draw_->reset();
  forget_draws();
}

// The gate's -1 means nothing drawn yet. The strip history starts at 0, so a first draw of 0
// counts as a repeat and becomes 1 in a set of 10.
void gates_cache::forget_draws() {
  last_gate_index_ = -1;
  last_perforation_index_ = 0;
}

gates_cache::Stats gates_cache::stats() const {
  std::lock_guard guard(lock_);
  return Stats{generation_, gates_.size(), perforations_.size()};
}

// Any mode but 0 takes the positive strips, mode 2 included, which the assembler draws with
// opacity 0. bundle_ must not be null.
const ImageSet* gates_cache::perforation_set(std::int32_t mode) const {
  return mode == 0 ? bundle_->perforation_negative.images : bundle_->perforation_positive.images;
}

// The caller holds lock_. The generation rises before the early returns, so a build under way for
// old settings is never stored. Those returns leave the earlier distributions in place, which is
// why the lookups check bundle and index themselves.
void gates_cache::rebuild() {
  ++generation_;
  forget_draws();
  gates_.clear();
  perforations_.clear();
  queues_.clear();
  if (!bundle_) return;
  const PatchDefinition* shape = find_shape(*bundle_, state_.gate_shape_id);
  if (!shape) return;
  const auto range = [](const ImageSet* images) {
    const int n = images ? static_cast<int>(images->size()) : 0;
    // A distribution needs a valid range, so an empty set gets 0..0 and the lookup rejects index 0
    // against a count of 0. Ten images give 0..9.
    return std::make_shared<std::uniform_int_distribution<int>>(0, std::max(n - 1, 0));
  };
  gate_draw_ = range(shape->images);
  perforation_draw_ = range(perforation_set(state_.perforation_mode));
}

template <class Entry>
std::shared_ptr<Entry> gates_cache::store(std::unordered_map<Key, std::shared_ptr<Entry>, KeyHash>& map,
                                          const Key& key, std::uint64_t generation,
                                          const std::shared_ptr<Entry>& entry) {
  std::lock_guard guard(lock_);
  // Built for settings that a rebuild has replaced meanwhile: serve it, keep nothing.
  if (generation != generation_) return entry;
  queues_.try_emplace(key.queue, key.queue);
  // Two threads may miss on the same key; the later entry replaces the earlier, which lives on
  // with whoever received it.
  return map[key] = entry;
}

std::shared_ptr<OverscanSplit> gates_cache::gate_for(const void* command_queue, const TextureDesc& target,
                                                     bool fit_to_height) {
  Guard guard(lock_);
  return gate_for(guard, command_queue, target, fit_to_height);
}

std::shared_ptr<OverscanSplit> gates_cache::gate_for(const std::shared_ptr<const OverscanBundleDefinition>& bundle,
                                                     const states::Overscan& state, const void* command_queue,
                                                     const TextureDesc& target, bool fit_to_height) {
  // One hold of the lock covers settings and draw, so no other thread can change the format in
  // between. set_bundle and set_state lock again on this thread, so lock_ has to be recursive.
  Guard guard(lock_);
  set_bundle(bundle);
  set_state(state);
  return gate_for(guard, command_queue, target, fit_to_height);
}

std::shared_ptr<PerfSplit> gates_cache::perforation_for(const void* command_queue, const TextureDesc& target,
                                                        bool fit_to_height) {
  Guard guard(lock_);
  return perforation_for(guard, command_queue, target, fit_to_height);
}

std::shared_ptr<PerfSplit> gates_cache::perforation_for(const std::shared_ptr<const OverscanBundleDefinition>& bundle,
                                                        const states::Overscan& state, const void* command_queue,
                                                        const TextureDesc& target, bool fit_to_height) {
  Guard guard(lock_);
  set_bundle(bundle);
  set_state(state);
  return perforation_for(guard, command_queue, target, fit_to_height);
}

// Expects a locked guard and releases it only on a miss; a hit or an early null returns with it
// still locked.
std::shared_ptr<OverscanSplit> gates_cache::gate_for(Guard& guard, const void* command_queue,
                                                     const TextureDesc& target, bool fit_to_height) {
  Miss miss;
  {
    if (!gate_draw_ || !bundle_) return nullptr;
    int n = (*gate_draw_)(engine_);
    const PatchDefinition* shape = find_shape(*bundle_, state_.gate_shape_id);
    if (!shape || !shape->images) return nullptr;
    const int count = static_cast<int>(shape->images->size());
    // Avoids the same frame twice running: with 10 frames, a second 9 becomes (9 + 1) % 10 = 0.
    if (n == last_gate_index_ && count > 0) n = (last_gate_index_ + 1) % count;
    int index = n;
    // A static gate holds the first index drawn since the last rebuild or seed; the draw above
    // still advances the engine.
    if (state_.static_gate && last_gate_index_ >= 0)
      index = last_gate_index_;
    else
      last_gate_index_ = n;
    if (index >= count) return nullptr;
    miss.png = (*shape->images)[static_cast<std::size_t>(index)];
    if (miss.png.empty()) return nullptr;
    // Flip, defocus and shape are not in the key, because a change of settings empties the map.
    miss.key = Key{command_queue, fnv1a64(bundle_->id), index,         target.width,
                   target.height, miss.png.size(),       kGatePolarity, fit_to_height};
    if (const auto hit = gates_.find(miss.key); hit != gates_.end()) return hit->second;
    miss.bundle = bundle_;
    miss.state = state_;
    miss.shape = shape;
    miss.generation = generation_;
  }
  // From here on other threads may change the settings, so the build reads them from miss.
  guard.unlock();

  auto frame = decode_and_fit(command_queue, miss.png, *miss.bundle, miss.state, target, fit_to_height);
  if (!frame) return nullptr;
  // Flipped before it is cut, so the left piece is the mirrored right edge of the image.
  if (miss.state.flip) frame = TextureHolder::Flip(frame, FlipMode::horizontal);
  const float defocus = remap_parameter(miss.state.gate_defocus);
  if (miss.state.gate_defocus.value > 0.0f) {
    const float w = static_cast<float>(frame->get_width()), h = static_cast<float>(frame->get_height());
    const float reference = static_cast<float>(miss.shape->patch.type_params.reference_size);
    // Equals defocus * min(w, h) / reference, which keeps the blur in proportion to the frame:
    // reference 1000 and a 4000x2000 frame give max(0.25, 0.5) = 0.5, so twice the defocus.
    const float radius = defocus / std::max(reference / w, reference / h);
    FastBlur(command_queue, frame, frame, radius, 1, default_wait_until_completed, {}).process();
  }

  auto split = std::make_shared<OverscanSplit>();
  split->desc = frame->get_desc();
  const float w = static_cast<float>(split->desc.width);
  // Rounded to a whole texel so the pieces meet without overlap: width 4001 gives c = 3000/4001,
  // two sides of 1001 texels and a middle of 1999.
  const float c = std::floor(0.75f * w) / w;
  split->gate_left = TextureHolder::Crop(frame, 0.0f, c, 0.0f, 0.0f);
  split->gate_right = TextureHolder::Crop(frame, c, 0.0f, 0.0f, 0.0f);
  split->gate_top = TextureHolder::Crop(frame, 1.0f - c, 1.0f - c, 0.0f, 0.75f);
  split->gate_bottom = TextureHolder::Crop(frame, 1.0f - c, 1.0f - c, 0.75f, 0.0f);
  return store(gates_, miss.key, miss.generation, split);
}

std::shared_ptr<PerfSplit> gates_cache::perforation_for(Guard& guard, const void* command_queue,
                                                        const TextureDesc& target, bool fit_to_height) {
  Miss miss;
  {
    if (!perforation_draw_ || !bundle_) return nullptr;
    const std::int32_t mode = state_.perforation_mode;
    const ImageSet* images = perforation_set(mode);
    const int count = images ? static_cast<int>(images->size()) : 0;
    int n = (*perforation_draw_)(engine_);
    // Only modes 0 and 1 avoid a repeat; mode 2 keeps the draw as it is.
    if (n == last_perforation_index_ && (mode == 0 || mode == 1) && count > 0) n = (last_perforation_index_ + 1) % count;
    last_perforation_index_ = n;
    if (n >= count) return nullptr;
    miss.png = (*images)[static_cast<std::size_t>(n)];
    if (miss.png.empty()) return nullptr;
    miss.key = Key{command_queue, fnv1a64(bundle_->id), n,     target.width, target.height,
                   miss.png.size(), mode == 0 ? 0 : 1,  fit_to_height};
    if (const auto hit = perforations_.find(miss.key); hit != perforations_.end()) return hit->second;
    miss.bundle = bundle_;
    miss.state = state_;
    miss.generation = generation_;
  }
  guard.unlock();

  auto strip = std::make_shared<PerfSplit>();
  strip->texture = decode_and_fit(command_queue, miss.png, *miss.bundle, miss.state, target, fit_to_height);
  if (!strip->texture) return nullptr;
  // Blurred in place before it is stored, so a cache hit needs no GPU work.
  FastBlur(command_queue, strip->texture, strip->texture, kPerforationSoftness, 0, default_wait_until_completed, {})
      .process();
  return store(perforations_, miss.key, miss.generation, strip);
}

}  // namespace impl

// Callers share one cache, and with it the settings and draw history. It is built on first use,
// which C++ makes thread-safe for a function static.
const std::shared_ptr<impl::gates_cache>& gates_cache_instance() {
  static const std::shared_ptr<impl::gates_cache> instance = std::make_shared<impl::gates_cache>();
  return instance;
}

}  // namespace lumidrex
