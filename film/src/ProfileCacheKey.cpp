/*
 * Builds and hashes the key under which both profile caches file their entries.
 */
#include "lumidrex/film/ProfileCacheKey.h"

#include "lumidrex/core/Hash.h"

namespace lumidrex {

std::size_t ProfileCacheKeyHash::operator()(const ProfileCacheKey& key) const noexcept {
  std::uint64_t hash = fnv1a64_mix(fnv1a64(key.path), fnv1a64(key.color_space_id));
  hash = fnv1a64_mix(hash, static_cast<std::uint32_t>(key.color_space_type));
  hash = fnv1a64_mix(hash, static_cast<std::uint32_t>(key.kind));
  // The queue counts by address, so one file used on two queues gives two keys. Any field hashed
  // here must also take part in key equality.
  hash = fnv1a64_mix(hash, reinterpret_cast<std::uintptr_t>(key.command_queue));
  return static_cast<std::size_t>(hash);
}

ProfileCacheKey profile_cache_key(const void* command_queue, const std::string& path,
                                  const StreamColorSpace& color_space, std::int32_t kind) {
  return ProfileCacheKey{path, color_space.id, static_cast<std::int32_t>(color_space.type), kind, command_queue};
}

}  // namespace lumidrex
