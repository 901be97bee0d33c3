/*
 * Hands out shared camera profiles, reading a file through load when the cache needs a new entry.
 * get_in_storage first turns a stored relative path into a real one and checks the cache folder,
 * then goes through get like a direct caller. Failures are logged and come back as nullptr, so
 * callers need only a null test.
 */
#include "lumidrex/film/CameraProfileCache.h"

#include <filesystem>

#include "lumidrex/catalogue/XmpLutFile.h"
#include "lumidrex/core/Error.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Paths.h"

namespace lumidrex {

expected<std::string> profile_file_in_storage(const std::string& storage_dir, const std::string& local_path) {
  // Stored paths are relative to the storage folder and may start with a separator.
  std::string relative = normalize_separators(local_path);
  // With "/a/b.xmp" first is 1 and "a/b.xmp" remains; a path of slashes alone gives npos and is
  // erased whole.
  const auto first = relative.find_first_not_of('/');
  relative.erase(0, first == std::string::npos ? relative.size() : first);
  auto resolved = resolve_inside(storage_dir, relative);
  if (!resolved) return unexpected(resolved.error());
  return resolved->string();
}

CameraProfileCache& CameraProfileCache::instance() {
  static CameraProfileCache cache;
  return cache;
}

std::shared_ptr<CameraProfile> CameraProfileCache::get(const void* command_queue, const std::string& path,
                                                       const std::string& cache_dir,
                                                       const StreamColorSpace& color_space, std::int32_t kind) {
  // An empty path means no profile was asked for, so nothing is logged.
  if (path.empty()) return nullptr;
  if (check_file_access(path, 0)) {
    log_error(true, " **********  Camera Profile Cache error: file %s not found", path.c_str());
    return nullptr;
  }
  // cache_dir is not part of the key: two calls that differ only in it share an entry. The lambda
  // captures by reference, so it must run before get returns.
  return entries_.find_or_make(profile_cache_key(command_queue, path, color_space, kind), command_queue,
                               [&] { return load(command_queue, path, cache_dir, color_space, kind); });
}

std::shared_ptr<CameraProfile> CameraProfileCache::load(const void* command_queue, const std::string& path,
                                                        const std::string& cache_dir,
                                                        const StreamColorSpace& color_space, std::int32_t kind) {
  auto file = platform::read_clut_xmp(path, cache_dir, false);
  if (!file) {
    log_error(true, " **********  Camera Profile Cache error: %s", file.error().message().c_str());
    return nullptr;
  }
  auto profile = std::make_shared<CameraProfile>(command_queue, color_space, kind);
  if (const Error error = profile->load(*file)) {
    log_error(true, " **********  Camera Profile Cache error: %s", error.message().c_str());
    return nullptr;
  }
  // Reached only after the transform was built, so a profile whose load failed is never returned.
  return profile;
}

std::shared_ptr<CameraProfile> CameraProfileCache::get_in_storage(const void* command_queue,
                                                                  const std::string& storage_dir,
                                                                  const std::string& local_path,
                                                                  const std::string& cache_dir,
                                                                  const StreamColorSpace& color_space,
                                                                  std::int32_t kind) {
  if (local_path.empty()) return nullptr;
  // Only an absolute storage folder anchors the relative path.
  expected<std::string> path = unexpected(
      Error(ErrorCode::no_access, format_error("Profile %s has no storage folder", local_path.c_str())));
  // path starts out as the no_access error and is replaced only for an absolute folder, so an
  // empty or relative storage_dir ends in the same error branch as a path that fails to resolve.
  if (std::filesystem::path(storage_dir).is_absolute()) path = profile_file_in_storage(storage_dir, local_path);
  if (!path) {
    log_error(true, " **********  Camera Profile Cache error: %s", path.error().message().c_str());
    return nullptr;
  }
  std::string cache = cache_dir;
  // A cache folder outside the storage folder does not fail the request; it is cleared and the
  // profile is loaded with an empty cache_dir.
  if (!cache.empty() && !is_inside(storage_dir, cache)) {
    log_error(true, " **********  Camera Profile Cache error: cache dir %s is outside the storage folder, not used",
              cache.c_str());
    cache.clear();
  }
  return get(command_queue, *path, cache, color_space, kind);
}

// Callers hold their own shared_ptr, so a profile in use outlives this.
void CameraProfileCache::clear() { entries_.clear(); }

std::size_t CameraProfileCache::size() const { return entries_.size(); }

}  // namespace lumidrex
