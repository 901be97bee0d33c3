#pragma once
// The exact key of a loaded profile in the profile caches (camera, film and print profiles):
// one entry per file, colour space, kind and command queue.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lumidrex/core/StreamColorSpace.h"

namespace lumidrex {

// Every part compares, nothing is summed.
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

}  // namespace lumidrex
