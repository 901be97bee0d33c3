#pragma once
// The one string hash of the system: 64-bit FNV-1a over the bytes of a text.
// Used for everything stored, compared across processes or used as a key on disk.

#include <cstdint>
#include <string_view>

namespace lumidrex {

constexpr std::uint64_t fnv1a64(std::string_view text) noexcept {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// FNV-1a continued over the 8 little-endian bytes of a value (spreading composite keys).
constexpr std::uint64_t fnv1a64_mix(std::uint64_t hash, std::uint64_t value) noexcept {
  for (int i = 0; i < 8; ++i) {
    hash ^= (value >> (8 * i)) & 0xff;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace lumidrex
