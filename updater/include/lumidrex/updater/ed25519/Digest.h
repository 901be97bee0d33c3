#pragma once
// A request digest: SHA3-256 of the bytes of a list of items, fed by a callback.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "lumidrex/updater/ed25519/Data.h"

namespace lumidrex::ed25519 {

class Digest : public Data<32> {
 public:
  // Integers enter as their bytes (lowest first unless the calculator is set big-endian),
  // texts as their characters without terminator, blocks as their bytes. Nothing else (no
  // kind, length or separator) enters the hash. A Seed, Digest or public key is appended as
  // its Data<32>, a Signature or private key as its Data<64>.
  using Item = std::variant<std::int8_t, std::uint8_t, std::int16_t, std::int32_t, std::string,
                            std::vector<std::uint8_t>, Data<32>, Data<64>>;

  class Calculator {
   public:
    // Throws std::bad_variant_access for an item that holds no value.
    virtual void append(const Item& item) = 0;
    // 0: little-endian (the default); any other value: big-endian.
    virtual void set_big_endian(std::int32_t flag) = 0;
    virtual std::int32_t is_big_endian() const = 0;

   protected:
    ~Calculator() = default;
  };

  // Calls fill once with a calculator and keeps the hash of what it appended. Exceptions
  // from fill pass through.
  explicit Digest(const std::function<void(Calculator&)>& fill);
};

}  // namespace lumidrex::ed25519
