/*
 * Computes a SHA3-256 digest from items that a callback appends one at a time. The Digest
 * constructor runs the callback on a local calculator, which feeds each item to one hash context,
 * and then writes the result into the Digest's own bytes. The order of the appends therefore
 * decides the digest.
 */
#include "lumidrex/updater/ed25519/Digest.h"

#include <type_traits>

#include "lumidrex/updater/ed25519/Primitives.h"

namespace lumidrex::ed25519 {
namespace {

class CalculatorImpl final : public Digest::Calculator {
 public:
  explicit CalculatorImpl(Digest& digest) : digest_(&digest) {}

  void append(const Digest::Item& item) override {
    std::visit([this](const auto& value) { feed(value); }, item);
  }
  // Applies to integers appended from now on; strings, byte vectors and data blocks go in as they
  // are.
  void set_big_endian(std::int32_t flag) override { big_endian_ = flag; }
  std::int32_t is_big_endian() const override { return big_endian_; }

  void finish() { context_.finalize(digest_->data()); }

 private:
  template <class T>
    requires std::is_integral_v<T>
  void feed(T value) {
    using U = std::make_unsigned_t<T>;
    const auto bits = static_cast<U>(value);
    std::uint8_t bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      const auto byte = static_cast<std::uint8_t>(bits >> (8 * i));
      // A 32-bit 0x01020304 is hashed as 04 03 02 01 by default and as 01 02 03 04 with the flag
      // set, whatever the host's byte order.
      bytes[big_endian_ ? sizeof(T) - 1 - i : i] = byte;
    }
    context_.update(bytes, sizeof bytes);
  }
  void feed(const std::string& text) { context_.update(text.data(), text.size()); }
  void feed(const std::vector<std::uint8_t>& bytes) { context_.update(bytes.data(), bytes.size()); }
  template <std::size_t N>
  void feed(const Data<N>& block) {
    context_.update(block.data(), N);
  }

  Sha3Context context_;
  Digest* digest_;
  std::int32_t big_endian_ = 0;
};

}  // namespace

Digest::Digest(const std::function<void(Calculator&)>& fill) {
  CalculatorImpl calculator(*this);
  // The calculator ends with this constructor, so fill must not keep the reference.
  fill(calculator);
  calculator.finish();
}

}  // namespace lumidrex::ed25519
