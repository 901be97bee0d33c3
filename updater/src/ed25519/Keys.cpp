/*
 * Makes seeds and key pairs and signs digests with them. A pair comes either from the text of a
 * private key, whose public half is computed from it, or from a secret phrase, which is hashed to
 * a seed and expanded. Failures to build a pair go to the handler and give nullopt.
 */
#include "lumidrex/updater/ed25519/Keys.h"

#include <cerrno>

#include "lumidrex/updater/ed25519/Primitives.h"

namespace lumidrex::ed25519 {

// The seed is the SHA3-256 of the phrase, so the same phrase leads to the same pair each time.
Seed::Seed(const std::string& phrase) { sha3_256(phrase.data(), phrase.size(), data()); }

expected<Seed> Seed::random() {
  Seed seed;
  if (fill_random(seed.data()) != 0) {
    wipe(seed.data(), seed.size());
    return unexpected(Error(ErrorCode::failure, format_error("the system's random source failed")));
  }
  return seed;
}

namespace keys {

std::optional<Pair> Pair::from_private_key(const std::string& text, const ErrorHandler& handler) {
  if (text.empty()) {
    report(handler, data_is_empty, "private keyis empty");
    return std::nullopt;
  }
  Pair pair;
  if (!pair.private_key.decode(text, handler)) return std::nullopt;
  if (!ed25519_public_key(pair.public_key.data(), pair.private_key.data())) {
    // The code is an errno value, not one of the category's own, but the message given here takes
    // precedence.
    report(handler, EINVAL, "private key has a zero scalar");
    return std::nullopt;
  }
  return pair;
}

std::optional<Pair> Pair::from_secret_phrase(const std::string& phrase, const ErrorHandler& handler) {
  if (phrase.empty()) {
    report(handler, data_is_empty, "secret phrase is empty");
    return std::nullopt;
  }
  Seed seed(phrase);
  Pair pair;
  ed25519_create_keypair(pair.public_key.data(), pair.private_key.data(), seed.data());
  wipe(seed.data(), seed.size());
  return pair;
}

std::shared_ptr<Signature> Pair::sign(const Digest& digest) const {
  auto signature = std::make_shared<Signature>();
  // Null means that the private key's scalar is 0 modulo L, the one case ed25519_sign refuses.
  if (!ed25519_sign(signature->data(), digest.data(), digest.size(), public_key.data(), private_key.data())) {
    return nullptr;
  }
  return signature;
}

}  // namespace keys
}  // namespace lumidrex::ed25519
