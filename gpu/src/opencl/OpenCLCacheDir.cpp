#include "lumidrex/gpu/OpenCLCacheDir.h"

#include <mutex>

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

}  // namespace lumidrex
