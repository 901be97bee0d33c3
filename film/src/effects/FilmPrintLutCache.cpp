#include "FilmPrintLutCache.h"

#include <list>
#include <mutex>
#include <tuple>

#include "lumidrex/film/effects/FilmPrint.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/gpu/opencl/Context.h"

namespace lumidrex {
namespace impl {
namespace {

// Where a LUT lives: the queue, its context (a queue freed and made again at the same address
// in another context is another place) and the program of the LUT kernel.
struct Place {
  const void* queue = nullptr;
  const void* context = nullptr;
  std::string library_path;

  bool operator==(const Place& other) const {
    return std::tie(queue, context, library_path) == std::tie(other.queue, other.context, other.library_path);
  }
};

struct Entry {
  Place place;
  PrintLutSettings settings;
  std::shared_ptr<TextureHolder> lut;
};

// One renderer (with its identity LUT) per place, kept while the cache holds a LUT there.
struct Renderer {
  Place place;
  std::shared_ptr<FilmPrintKernelProfile> profile;
};

class PrintLutCache {
 public:
  static PrintLutCache& instance() {
    static PrintLutCache cache;
    return cache;
  }

  std::shared_ptr<TextureHolder> get(const void* command_queue, const std::string& library_path, const State& state,
                                     bool wait_until_completed) {
    const Place place{command_queue, opencl::Context(command_queue).get_context(), library_path};
    const auto settings = PrintLutSettings::of(state.print_options);
    std::list<Entry> released;
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->place == place && it->settings == settings) {
        ++stats_.hits;
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().lut;
      }
    }
    auto& profile = renderer(place, state, wait_until_completed);
    profile.set_state(state);
    profile.set_wait_completed(wait_until_completed);
    profile.process();
    ++stats_.renders;
    entries_.push_front(Entry{place, settings, profile.get_print_lut()});
    auto lut = entries_.front().lut;
    trim(released);
    return lut;
  }

  PrintLutCacheStats stats() {
    std::lock_guard lock(mutex_);
    auto stats = stats_;
    stats.entries = entries_.size();
    return stats;
  }

  void set_capacity(std::size_t entries) {
    std::list<Entry> released;
    std::lock_guard lock(mutex_);
    capacity_ = entries;
    trim(released);
  }

  std::size_t capacity() {
    std::lock_guard lock(mutex_);
    return capacity_;
  }

  void clear() {
    std::list<Entry> released;
    std::list<Renderer> renderers;
    std::lock_guard lock(mutex_);
    released.swap(entries_);
    renderers.swap(renderers_);
  }

 private:
  // The pool outlives the cache, so LUT leases released at exit go back to a live pool.
  PrintLutCache() { lumidrex::TexturePool::shared(); }

  // With the mutex held.
  FilmPrintKernelProfile& renderer(const Place& place, const State& state, bool wait_until_completed) {
    for (auto& r : renderers_)
      if (r.place == place) return *r.profile;
    auto profile =
        std::make_shared<FilmPrintKernelProfile>(place.queue, state, wait_until_completed, place.library_path);
    return *renderers_.emplace_back(Renderer{place, std::move(profile)}).profile;
  }

  // With the mutex held: the oldest LUTs beyond the capacity leave (into `released`, to die
  // outside the lock), and with them the renderers of places without a LUT.
  void trim(std::list<Entry>& released) {
    while (entries_.size() > capacity_) released.splice(released.end(), entries_, std::prev(entries_.end()));
    renderers_.remove_if([this](const Renderer& r) {
      for (const auto& e : entries_)
        if (e.place == r.place) return false;
      return true;
    });
  }

  std::mutex mutex_;
  std::list<Entry> entries_;  // front: most recently used
  std::list<Renderer> renderers_;
  std::size_t capacity_ = 8;
  PrintLutCacheStats stats_;
};

}  // namespace

std::shared_ptr<TextureHolder> print_lut(const void* command_queue, const std::string& library_path, const State& state,
                                         bool wait_until_completed) {
  return PrintLutCache::instance().get(command_queue, library_path, state, wait_until_completed);
}

}  // namespace impl

PrintLutCacheStats print_lut_cache_stats() { return impl::PrintLutCache::instance().stats(); }
void set_print_lut_cache_capacity(std::size_t entries) { impl::PrintLutCache::instance().set_capacity(entries); }
std::size_t print_lut_cache_capacity() { return impl::PrintLutCache::instance().capacity(); }
void clear_print_lut_cache() { impl::PrintLutCache::instance().clear(); }

}  // namespace lumidrex
