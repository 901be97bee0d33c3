#pragma once
// The process-wide cache of loaded camera profiles, one per file, colour space, kind and queue.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "lumidrex/gpu/StreamColorSpace.h"
#include "lumidrex/user/CameraProfile.h"

namespace lumidrex {

// The exact key of a loaded profile: every part compares, nothing is summed.
struct ProfileCacheKey {
  std::string path;
  std::string color_space_id;
  std::int32_t color_space_type = 0;
  std::int32_t kind = 0;
  const void* command_queue = nullptr;

  bool operator==(const ProfileCacheKey& other) const = default;
};

struct ProfileCacheKeyHash {
  // FNV-1a over the parts; only spreads the buckets, equality decides.
  std::size_t operator()(const ProfileCacheKey& key) const noexcept;
};

ProfileCacheKey profile_cache_key(const void* command_queue, const std::string& path,
                                  const StreamColorSpace& color_space, std::int32_t kind);

// The profile file of a storage: storage folder and the stored relative path (with "/" or "\",
// a leading separator allowed and read relative to the folder). 605 when the path leaves the folder.
expected<std::string> profile_file_in_storage(const std::string& storage_dir, const std::string& local_path);

class CameraProfileCache {
 public:
  static CameraProfileCache& instance();

  // The loaded profile, or empty (the failure is logged): an empty path gives empty without a
  // log line; a missing file, an unreadable profile file or a payload that is no LUT image
  // give empty and store nothing, so the next call tries again. GPU failures throw and store
  // nothing. One lock covers the whole lookup with its load.
  std::shared_ptr<CameraProfile> get(const void* command_queue, const std::string& path,
                                     const std::string& cache_dir, const StreamColorSpace& color_space,
                                     std::int32_t kind);
  // The same for a profile given as a storage folder and its stored relative path; a path that
  // leaves the folder is refused (logged, empty).
  std::shared_ptr<CameraProfile> get_in_storage(const void* command_queue, const std::string& storage_dir,
                                                const std::string& local_path, const std::string& cache_dir,
                                                const StreamColorSpace& color_space, std::int32_t kind);
  // Drops every entry; profiles still held elsewhere stay valid.
  void clear();
  std::size_t size() const;

  CameraProfileCache() = default;
  CameraProfileCache(const CameraProfileCache&) = delete;
  CameraProfileCache& operator=(const CameraProfileCache&) = delete;

 private:
  // An entry keeps its command queue retained, so the queue handle in its key cannot be
  // released and reused by another queue while the entry exists.
  struct Entry {
    Entry(std::shared_ptr<CameraProfile> p, const void* queue);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    std::shared_ptr<CameraProfile> profile;
    const void* command_queue;
  };

  mutable std::mutex mutex_;
  std::unordered_map<ProfileCacheKey, std::unique_ptr<Entry>, ProfileCacheKeyHash> entries_;
};

}  // namespace lumidrex
