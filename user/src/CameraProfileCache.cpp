/*
 * Hands out shared camera profiles and loads each one on first demand. A request made with a
 * storage folder is first resolved to a full path and then takes the same way as a direct one:
 * check the file, lock, look up the key, read the LUT file, load it for the queue and store it.
 * Only a profile that has loaded completely enters the map.
 */
#include "lumidrex/user/CameraProfileCache.h"

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Paths.h"
#include "lumidrex/gpu/opencl/OpenCL.h"
#include "lumidrex/user/XmpLutFile.h"

namespace lumidrex {
namespace {

// Feeds the eight bytes of the value into the hash, lowest first, with one FNV-1a step each:
// 0x0102 gives 0x02, 0x01 and six zero bytes. Since each step multiplies, the order of the parts
// matters, and type 1 with kind 2 does not simply equal type 2 with kind 1.
std::uint64_t mix(std::uint64_t hash, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    hash ^= (value >> (8 * i)) & 0xff;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// The key holds the queue as a const pointer, but the OpenCL calls take a plain handle.
cl_command_queue queue_of(const void* queue) { return static_cast<cl_command_queue>(const_cast<void*>(queue)); }

}  // namespace

std::size_t ProfileCacheKeyHash::operator()(const ProfileCacheKey& key) const noexcept {
  std::uint64_t hash = mix(fnv1a64(key.path), fnv1a64(key.color_space_id));
  // Going through 32 unsigned bits avoids sign extension: -1 is mixed as 0xffffffff.
  hash = mix(hash, static_cast<std::uint32_t>(key.color_space_type));
  hash = mix(hash, static_cast<std::uint32_t>(key.kind));
  hash = mix(hash, reinterpret_cast<std::uintptr_t>(key.command_queue));
  return static_cast<std::size_t>(hash);
}

ProfileCacheKey profile_cache_key(const void* command_queue, const std::string& path,
                                  const StreamColorSpace& color_space, std::int32_t kind) {
  return ProfileCacheKey{path, color_space.id, static_cast<std::int32_t>(color_space.type), kind, command_queue};
}

expected<std::string> profile_file_in_storage(const std::string& storage_dir, const std::string& local_path) {
  // Stored paths are relative to the storage folder and may start with a separator.
  std::string relative = normalize_separators(local_path);
  // Separators are unified first, so a leading "\" is stripped too: "\film\a.mlut" becomes
  // "film/a.mlut". A path of separators alone becomes empty.
  const auto first = relative.find_first_not_of('/');
  relative.erase(0, first == std::string::npos ? relative.size() : first);
  auto resolved = resolve_inside(storage_dir, relative);
  if (!resolved) return unexpected(resolved.error());
  return resolved->string();
}

CameraProfileCache::Entry::Entry(std::shared_ptr<CameraProfile> p, const void* queue)
    : profile(std::move(p)), command_queue(queue) {
  // Paired with the release in the destructor, one for one.
  clRetainCommandQueue(queue_of(command_queue));
}

CameraProfileCache::Entry::~Entry() { clReleaseCommandQueue(queue_of(command_queue)); }

CameraProfileCache& CameraProfileCache::instance() {
  static CameraProfileCache cache;
  return cache;
}

std::shared_ptr<CameraProfile> CameraProfileCache::get(const void* command_queue, const std::string& path,
                                                       const std::string& cache_dir,
                                                       const StreamColorSpace& color_space, std::int32_t kind) {
  if (path.empty()) return nullptr;
  // This comes before the lookup, so a profile already in the cache is no longer handed out once
  // its file is gone.
  if (check_file_access(path, 0)) {
    log_error(true, " **********  Camera Profile Cache error: file %s not found", path.c_str());
    return nullptr;
  }
  std::lock_guard lock(mutex_);
  auto key = profile_cache_key(command_queue, path, color_space, kind);
  // The key holds the path and not the content: a file replaced under the same name keeps giving
  // the profile loaded earlier until clear() is called.
  if (const auto found = entries_.find(key); found != entries_.end()) return found->second->profile;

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
  // The entry and the caller share the profile. The key is moved only here, after its last use in
  // the lookup.
  entries_.emplace(std::move(key), std::make_unique<Entry>(profile, command_queue));
  return profile;
}

std::shared_ptr<CameraProfile> CameraProfileCache::get_in_storage(const void* command_queue,
                                                                  const std::string& storage_dir,
                                                                  const std::string& local_path,
                                                                  const std::string& cache_dir,
                                                                  const StreamColorSpace& color_space,
                                                                  std::int32_t kind) {
  if (local_path.empty()) return nullptr;
  const auto path = profile_file_in_storage(storage_dir, local_path);
  if (!path) {
    log_error(true, " **********  Camera Profile Cache error: %s", path.error().message().c_str());
    return nullptr;
  }
  return get(command_queue, *path, cache_dir, color_space, kind);
}

void CameraProfileCache::clear() {
  std::lock_guard lock(mutex_);
  // Destroying the entries also gives back their references to the command queues.
  entries_.clear();
}

std::size_t CameraProfileCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace lumidrex
