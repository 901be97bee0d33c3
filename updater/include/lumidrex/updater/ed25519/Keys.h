#pragma once
// Ed25519 keys, seeds, signatures and key pairs as values with Base58 check text.

#include <memory>
#include <optional>
#include <string>

#include "lumidrex/core/Error.h"
#include "lumidrex/updater/ed25519/Data.h"
#include "lumidrex/updater/ed25519/Digest.h"

namespace lumidrex::ed25519 {

namespace keys {

template <std::size_t N>
class Key : public ProtectedData<N> {};

// The encoded point A = a·B.
class Public : public Key<32> {};
// The expanded key: clamped scalar a (little-endian), then the 32-byte nonce prefix.
class Private : public Key<64> {};

}  // namespace keys

// The encoded point R followed by the scalar S.
class Signature : public ProtectedData<64> {};

// 32 bytes that a key pair or a digest is made from.
class Seed : public Data<32> {
 public:
  // SHA3-256 of the phrase's bytes.
  explicit Seed(const std::string& phrase);
  // 32 bytes from the system's random source; 400 when it fails, so that no caller ever
  // goes on with a predictable seed.
  static expected<Seed> random();

 private:
  Seed() = default;
};

namespace keys {

struct Pair {
  Public public_key;
  Private private_key;

  // The pair of a private key's Base58 check text: none for an empty text (1002 "private
  // keyis empty"), a text that does not decode (1000) or holds other than 64 bytes (1001).
  static std::optional<Pair> from_private_key(const std::string& text, const ErrorHandler& handler = {});
  // The pair expanded from Seed(phrase); none for an empty phrase (1002 "secret phrase is
  // empty"). The same phrase always gives the same pair.
  static std::optional<Pair> from_secret_phrase(const std::string& phrase, const ErrorHandler& handler = {});

  // Signature of the digest's 32 bytes. Never null for a pair made by the two calls above.
  std::shared_ptr<Signature> sign(const Digest& digest) const;
};

}  // namespace keys
}  // namespace lumidrex::ed25519
