/*
 * Keeps one process-wide folder path for cached OpenCL binaries behind a mutex, so it can be set
 * and read from different threads.
 */
#include "lumidrex/gpu/OpenCLCacheDir.h"

#include <mutex>

#include "lumidrex/core/Files.h"

namespace lumidrex {
namespace {

struct CacheDir {
  std::mutex mutex;
  std::string folder;
};

CacheDir& cache_dir() {
  static CacheDir dir;
  return dir;
}

}  // namespace

std::string opencl_cache_dir() {
  auto& dir = cache_dir();
  std::lock_guard lock(dir.mutex);
  return dir.folder;
}

void set_opencl_cache_dir(std::string folder) {
  auto& dir = cache_dir();
  std::lock_guard lock(dir.mutex);
  dir.folder = std::move(folder);
}

Error set_container_opencl_cache_dir(const std::string& container_dir) {
  const std::string folder = container_dir + "/opencl_cache";
  // Set before the check, so the folder stays in force even when creating it fails.
  set_opencl_cache_dir(folder);
  if (!check_file_access(folder, 6)) return ok();
  return make_directories(folder);
}

}  // namespace lumidrex
