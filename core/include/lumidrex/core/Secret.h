#pragma once
// Secrets at rest: AES-256-GCM under a random per-user key.
//
// The key is 32 bytes in $XDG_CONFIG_HOME/lumidrex/secret.key (else ~/.config/lumidrex/),
// a file of mode 0600 in a folder of mode 0700, made on first use. Only a process of the
// same user can read it, so only the same user can turn a protected value back.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "lumidrex/core/Error.h"

namespace lumidrex {

// Fills size bytes from the system's cryptographic random source (getrandom); false when it
// fails, and then the bytes must not be used.
bool random_bytes(void* out, std::size_t size);

// Path of the per-user key file.
std::filesystem::path secret_key_path();

// Protected form of a clear value: version byte, 12-byte nonce, ciphertext, 16-byte tag.
// context is bound to the result (authenticated, not stored): the same context must be
// given to unprotect it. Fails with 605 when the key file cannot be made or read.
expected<std::string> protect_secret(std::string_view clear, std::string_view context = {});

// Clear value of a protected form. 604 when the bytes are damaged, were made under another
// key or context, or are not a protected form at all; 605 when the key cannot be read.
expected<std::string> unprotect_secret(std::string_view protected_form, std::string_view context = {});

}  // namespace lumidrex
