/*
 * Turns fixed-size blocks of bytes into Base58 check text and back, and reports failures through
 * an optional handler. decode_block has the text verified first, then compares the size, and
 * copies into the caller's buffer only when both are right; report wraps a failure in an
 * error_code of the category defined here.
 */
#include "lumidrex/updater/ed25519/Data.h"

#include <cstring>
#include <vector>

#include "lumidrex/updater/ed25519/Base58.h"

namespace lumidrex::ed25519 {

const char* error_category::name() const noexcept { return "base58 error"; }

std::string error_category::message(int code) const {
  if (!message_.empty()) return message_;
  switch (code) {
    case base58_decode_error:
      return "base58 check string decode error";
    case unexpected_size:
      return "unexpected data size ";
    case data_is_empty:
      return "data is empty";
    default:
      // Codes outside the three above, such as EINVAL from Keys.cpp, are treated as errno values.
      return std::generic_category().message(code);
  }
}

void report(const ErrorHandler& handler, int code, std::string message) {
  if (!handler) return;
  // The error_code only refers to this local category, so a handler must take the value and texts
  // it needs before it returns.
  const error_category category(std::move(message));
  handler(std::error_code(code, category));
}

namespace impl {

std::string encode_block(const std::uint8_t* data, std::size_t size) {
  return encode_base58_check(std::vector<std::uint8_t>(data, data + size));
}

bool decode_block(const std::string& text, std::uint8_t* data, std::size_t size, const ErrorHandler& handler) {
  std::vector<std::uint8_t> bytes;
  if (!decode_base58_check(text.c_str(), bytes)) {
    report(handler, base58_decode_error);
    return false;
  }
  if (bytes.size() != size) {
    report(handler, unexpected_size,
           "size of decoded vector is not equal to expected size: " + std::to_string(bytes.size()) + " <> " +
               std::to_string(size));
    // The decoded bytes may be a private key, so the temporary copy is wiped on this path too.
    wipe(bytes.data(), bytes.size());
    return false;
  }
  std::memcpy(data, bytes.data(), size);
  wipe(bytes.data(), bytes.size());
  return true;
}

bool is_valid_block(const std::uint8_t* data, std::size_t size) {
  const auto text = encode_block(data, size);
  std::vector<std::uint8_t> bytes;
  return !text.empty() && decode_base58_check(text.c_str(), bytes);
}

}  // namespace impl
}  // namespace lumidrex::ed25519
