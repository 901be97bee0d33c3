/*
 * Converts bytes to Base58 text and back, with a variant that adds a CRC-32 of the payload as four
 * trailing bytes. Both directions do long arithmetic in a byte array: each input digit is worked
 * into the number from the least significant end up. Leading zero bytes have no numeric value, so
 * they are counted apart and map one to one to leading '1' characters. The check functions build
 * on the plain ones, and crc32 on zlib.
 */
#include "lumidrex/updater/ed25519/Base58.h"

#include <zlib.h>

#include <cstring>

namespace lumidrex::ed25519 {
namespace {

constexpr char kAlphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int digit_of(char c) {
  // strchr also finds the terminating NUL, which would make '\0' digit 58, hence the test of c
  // first.
  const char* p = c ? std::strchr(kAlphabet, c) : nullptr;
  return p ? static_cast<int>(p - kAlphabet) : -1;
}

}  // namespace

std::string encode_base58(const std::uint8_t* begin, const std::uint8_t* end) {
  std::size_t zeros = 0;
  while (begin != end && *begin == 0) {
    ++zeros;
    ++begin;
  }
  // Base-58 digits of the number, most significant first; 138/100 > log(256)/log(58).
  std::vector<std::uint8_t> digits(static_cast<std::size_t>(end - begin) * 138 / 100 + 1);
  std::size_t length = 0;
  for (; begin != end; ++begin) {
    int carry = *begin;
    std::size_t i = 0;
    // Goes through the digits in use even when carry is 0, since they still have to be multiplied
    // by 256. For the bytes 1, 0 the second pass turns digit 1 into 256 = 4·58 + 24, which gives
    // "5R".
    for (auto it = digits.rbegin(); (carry != 0 || i < length) && it != digits.rend(); ++it, ++i) {
      carry += 256 * *it;
      *it = static_cast<std::uint8_t>(carry % 58);
      carry /= 58;
    }
    length = i;
  }
  auto it = digits.begin() + static_cast<std::ptrdiff_t>(digits.size() - length);
  while (it != digits.end() && *it == 0) ++it;
  std::string text(zeros, '1');
  for (; it != digits.end(); ++it) text += kAlphabet[*it];
  return text;
}

bool decode_base58(const char* text, std::vector<std::uint8_t>& out) {
  while (is_space(*text)) ++text;
  std::size_t zeros = 0;
  while (*text == '1') {
    ++zeros;
    ++text;
  }
  // Bytes of the number, most significant first; 733/1000 > log(58)/log(256).
  std::vector<std::uint8_t> bytes(std::strlen(text) * 733 / 1000 + 1);
  std::size_t length = 0;
  for (; *text && !is_space(*text); ++text) {
    int carry = digit_of(*text);
    // Returns before out is touched, so a foreign character leaves the caller's vector as it was.
    if (carry < 0) return false;
    std::size_t i = 0;
    for (auto it = bytes.rbegin(); (carry != 0 || i < length) && it != bytes.rend(); ++it, ++i) {
      carry += 58 * *it;
      *it = static_cast<std::uint8_t>(carry % 256);
      carry /= 256;
    }
    length = i;
  }
  while (is_space(*text)) ++text;
  if (*text) return false;
  auto it = bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() - length);
  while (it != bytes.end() && *it == 0) ++it;
  std::vector<std::uint8_t> result(zeros, 0);
  result.insert(result.end(), it, bytes.end());
  out = std::move(result);
  return true;
}

std::string encode_base58_check(const std::vector<std::uint8_t>& payload) {
  auto bytes = payload;
  const auto crc = crc32(payload.data(), payload.size());
  // Least significant byte first: the CRC 0x352441C2 of "abc" is appended as C2 41 24 35.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(crc >> shift));
  return encode_base58(bytes.data(), bytes.data() + bytes.size());
}

bool decode_base58_check(const char* text, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> bytes;
  // Fewer than four bytes cannot hold the CRC, and the subtraction below would wrap around.
  bool good = decode_base58(text, bytes) && bytes.size() >= 4;
  if (good) {
    const auto size = bytes.size() - 4;
    const auto crc = crc32(bytes.data(), size);
    for (int k = 0; k < 4; ++k) good = good && bytes[size + k] == static_cast<std::uint8_t>(crc >> (8 * k));
    bytes.resize(size);
  }
  if (!good) {
    out.clear();
    return false;
  }
  out = std::move(bytes);
  return true;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  while (size > 0) {
    // zlib takes the length as uInt, so larger buffers go through in pieces of at most 2^30 bytes.
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    crc = ::crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace lumidrex::ed25519
