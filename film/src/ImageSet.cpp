/*
 * Builds sets of image views, either over copies the set owns or over a length-prefixed block that
 * must outlive the set.
 */
#include "lumidrex/film/ImageSet.h"

#include <algorithm>
#include <cstring>

namespace lumidrex {

ImageSet make_image_set(const std::vector<std::vector<std::uint8_t>>& images) {
  ImageSet set;
  set.owned_ = images;
  set.images_.reserve(set.owned_.size());
  for (const auto& image : set.owned_) set.images_.emplace_back(image.data(), image.size());
  return set;
}

ImageSet image_set_of_block(const std::byte* begin, const std::byte* end) {
  ImageSet set;
  const std::byte* at = begin;
  while (end - at >= 4) {
    std::uint32_t length = 0;
    std::memcpy(&length, at, sizeof length);  // x86-64: little-endian as stored
    at += 4;
    if (static_cast<std::size_t>(end - at) < length) break;
    set.images_.emplace_back(reinterpret_cast<const std::uint8_t*>(at), length);
    at += length;
    // Entries are padded to four bytes: length 5 skips 3 more. The min stops at end when the last
    // padding is absent.
    at += std::min<std::ptrdiff_t>((4 - length % 4) % 4, end - at);
  }
  return set;
}

}  // namespace lumidrex
