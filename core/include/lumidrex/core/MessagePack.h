#pragma once
// Strict MessagePack reading with a nesting cap. The JSON library decodes nested arrays and
// maps by recursion, so a value that nests deeper than the cap is refused before decoding.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lumidrex {

// Deepest nesting of arrays and maps taken; the records stored this way need 2.
inline constexpr std::size_t max_msgpack_nesting = 64;

// Exactly one value, with no bytes left over. Throws the JSON library's parse_error, for a
// value nested deeper than max_msgpack_nesting too (its text names the cap).
nlohmann::json decode_msgpack(std::span<const std::uint8_t> bytes);
nlohmann::json decode_msgpack(std::string_view bytes);

}  // namespace lumidrex
