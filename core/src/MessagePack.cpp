#include "lumidrex/core/MessagePack.h"

#include <string>
#include <vector>

namespace lumidrex {
namespace {

std::uint64_t big_endian(const std::uint8_t* p, std::size_t size) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v = (v << 8) | p[i];
  return v;
}

// Walks the value headers without recursion and throws when arrays and maps nest deeper
// than the cap. Bad or cut bytes end the walk; the decoder reports them.
void check_nesting(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint64_t> remaining{1};  // values still to read at each open level
  std::size_t pos = 0;
  const auto left = [&] { return bytes.size() - pos; };
  while (!remaining.empty()) {
    if (remaining.back() == 0) {
      remaining.pop_back();
      continue;
    }
    --remaining.back();
    if (left() < 1) return;
    const std::uint8_t b = bytes[pos++];
    std::uint64_t skip = 0;          // payload bytes after the header
    std::size_t length_bytes = 0;    // size of a length or count field
    std::uint64_t extra = 0;         // fixed bytes after the length field (the ext type)
    bool container = false;
    std::uint64_t per_entry = 1;     // values per counted entry (2 for maps)
    std::uint64_t count = 0;
    if (b <= 0x7f || b >= 0xe0 || b == 0xc0 || b == 0xc2 || b == 0xc3) {
    } else if (b <= 0x8f) {
      container = true, per_entry = 2, count = b & 0x0f;
    } else if (b <= 0x9f) {
      container = true, count = b & 0x0f;
    } else if (b <= 0xbf) {
      skip = b & 0x1f;
    } else {
      switch (b) {
        case 0xc4: case 0xd9: length_bytes = 1; break;
        case 0xc5: case 0xda: length_bytes = 2; break;
        case 0xc6: case 0xdb: length_bytes = 4; break;
        case 0xc7: length_bytes = 1, extra = 1; break;
        case 0xc8: length_bytes = 2, extra = 1; break;
        case 0xc9: length_bytes = 4, extra = 1; break;
        case 0xca: case 0xce: case 0xd2: skip = 4; break;
        case 0xcb: case 0xcf: case 0xd3: skip = 8; break;
        case 0xcc: case 0xd0: skip = 1; break;
        case 0xcd: case 0xd1: skip = 2; break;
        case 0xd4: skip = 2; break;
        case 0xd5: skip = 3; break;
        case 0xd6: skip = 5; break;
        case 0xd7: skip = 9; break;
        case 0xd8: skip = 17; break;
        case 0xdc: container = true, length_bytes = 2; break;
        case 0xdd: container = true, length_bytes = 4; break;
        case 0xde: container = true, per_entry = 2, length_bytes = 2; break;
        case 0xdf: container = true, per_entry = 2, length_bytes = 4; break;
        default: return;  // 0xc1 is never used
      }
      if (length_bytes > 0) {
        if (left() < length_bytes) return;
        const auto n = big_endian(bytes.data() + pos, length_bytes);
        pos += length_bytes;
        if (container) {
          count = n;
        } else {
          skip = n + extra;
        }
      }
    }
    if (container) {
      // The decoder recurses into every array and map, empty ones included.
      if (remaining.size() > max_msgpack_nesting) {
        throw nlohmann::json::parse_error::create(
            112, pos, "syntax error while parsing MessagePack value: nesting deeper than " +
                          std::to_string(max_msgpack_nesting) + " levels",
            nullptr);
      }
      if (count > 0) remaining.push_back(count * per_entry);
    } else {
      if (left() < skip) return;
      pos += static_cast<std::size_t>(skip);
    }
  }
}

}  // namespace

nlohmann::json decode_msgpack(std::span<const std::uint8_t> bytes) {
  check_nesting(bytes);
  return nlohmann::json::from_msgpack(bytes.begin(), bytes.end(), /*strict=*/true, /*allow_exceptions=*/true);
}

nlohmann::json decode_msgpack(std::string_view bytes) {
  return decode_msgpack(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace lumidrex
