#pragma once
// Fixed-size byte blocks that know their Base58 check text, and the errors of decoding them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

namespace lumidrex::ed25519 {

// Codes reported to an ErrorHandler.
enum : int {
  base58_decode_error = 1000,  // not Base58, or the check bytes do not match
  unexpected_size = 1001,      // decoded to the wrong number of bytes
  data_is_empty = 1002,        // an empty key text or secret phrase
};

// "base58 error": a category made for one failure, holding its message (may be empty).
// message() gives the stored message, else the text of the code (other codes: the generic
// category's text).
class error_category : public std::error_category {
 public:
  explicit error_category(std::string message = {}) : message_(std::move(message)) {}
  const char* name() const noexcept override;
  std::string message(int code) const override;

 private:
  std::string message_;
};

// Called synchronously with the error of a failed decode; read the message during the call.
using ErrorHandler = std::function<void(const std::error_code&)>;

// Overwrites memory in a way the compiler keeps.
void wipe(void* data, std::size_t size);

// Reports code with its stored message to handler (which may be empty).
void report(const ErrorHandler& handler, int code, std::string message = {});

class Base58 {
 public:
  virtual std::string encode() const = 0;
  virtual bool decode(const std::string& text, const ErrorHandler& handler) = 0;
  virtual bool is_valid() const = 0;
  virtual ~Base58() = default;
};

namespace impl {
std::string encode_block(const std::uint8_t* data, std::size_t size);
bool decode_block(const std::string& text, std::uint8_t* data, std::size_t size, const ErrorHandler& handler);
bool is_valid_block(const std::uint8_t* data, std::size_t size);
}  // namespace impl

// N bytes, zero after default construction.
template <std::size_t N>
class Data : public std::array<std::uint8_t, N>, public Base58 {
 public:
  Data() : std::array<std::uint8_t, N>{} {}
  Data(const Data&) = default;
  Data& operator=(const Data&) = default;

  std::string encode() const override { return impl::encode_block(this->data(), N); }
  // 1000 when the text does not check-decode, 1001 when it holds other than N bytes; the
  // bytes stay as they were on failure.
  bool decode(const std::string& text, const ErrorHandler& handler) override {
    return impl::decode_block(text, this->data(), N, handler);
  }
  bool is_valid() const override { return impl::is_valid_block(this->data(), N); }

  bool operator==(const Data& other) const {
    return static_cast<const std::array<std::uint8_t, N>&>(*this) == static_cast<const std::array<std::uint8_t, N>&>(other);
  }
};

// A block that holds secret or authenticating bytes: they are wiped when it is destroyed.
template <std::size_t N>
class ProtectedData : public Data<N> {
 public:
  ProtectedData() = default;
  ProtectedData(const ProtectedData&) = default;
  ProtectedData& operator=(const ProtectedData&) = default;
  ~ProtectedData() override { wipe(this->data(), N); }
};

}  // namespace lumidrex::ed25519
