#pragma once
// The process-wide cache of loaded camera profiles, one per file, colour space, kind and queue.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/film/CameraProfile.h"
#include "lumidrex/film/ProfileCacheKey.h"
#include "lumidrex/gpu/QueueCache.h"

namespace lumidrex {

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
  // leaves the folder, or a storage folder that is not absolute, is refused (logged, empty). A
  // cache folder outside the storage folder is not used (logged).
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
  // Reads and loads the file; empty (logged) on failure.
  static std::shared_ptr<CameraProfile> load(const void* command_queue, const std::string& path,
                                             const std::string& cache_dir, const StreamColorSpace& color_space,
                                             std::int32_t kind);

  QueueCache<ProfileCacheKey, CameraProfile, ProfileCacheKeyHash> entries_;
};

}  // namespace lumidrex
