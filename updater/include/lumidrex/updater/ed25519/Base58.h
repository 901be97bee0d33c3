#pragma once
// Base58 text (alphabet without 0, O, I and l) and its check form: the bytes followed by their
// CRC-32, lowest byte first, all written as Base58.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumidrex::ed25519 {

// Leading zero bytes become "1" each; the rest is read as one big-endian number.
std::string encode_base58(const std::uint8_t* begin, const std::uint8_t* end);
// Leading and trailing whitespace is skipped; the text ends at its NUL. On success out is
// replaced by the bytes; on failure it is left as it was.
bool decode_base58(const char* text, std::vector<std::uint8_t>& out);

std::string encode_base58_check(const std::vector<std::uint8_t>& payload);
// True with the payload in out; false with out emptied (not Base58, fewer than 4 bytes, or
// check bytes that do not match).
bool decode_base58_check(const char* text, std::vector<std::uint8_t>& out);

// The IEEE 802.3 CRC-32 of zlib; 0 for no bytes.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size);

}  // namespace lumidrex::ed25519
