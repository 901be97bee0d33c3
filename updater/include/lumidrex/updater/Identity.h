#pragma once
// The user container's Ed25519 identity, which signs its profile-server requests.

#include <string>

#include "lumidrex/core/Error.h"
#include "lumidrex/core/UserHolder.h"

namespace lumidrex::platform {

struct UserIdentity {
  std::string cuid;         // Base58 check text of the 32-byte public key
  std::string private_key;  // Base58 check text of the 64-byte expanded private key
};

// The identity of the container, made with keys::Pair::from_secret_phrase from the container's
// identity phrase: 32 random bytes made on first use and kept, protected with protect_secret,
// in the file "identity" (mode 0600) of the container folder. Every call for one container of
// one user gives the same pair. Logs "User container initialized: cuid: %s". Fails (and makes
// no identity) when the random source fails, the file cannot be written, or the stored phrase
// cannot be unprotected: a damaged phrase is reported, never replaced.
expected<UserIdentity> get_identity(const UserHolder& user);

}  // namespace lumidrex::platform
