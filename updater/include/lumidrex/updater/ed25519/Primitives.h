#pragma once
// SHA3-256 (OpenSSL), SHA-512 and Ed25519 (libsodium) as the signing code uses them.
//
// Ed25519 keys here are expanded: the private key is the 64-byte SHA-512 of a seed with its
// first half clamped (the scalar a, little-endian) followed by the nonce prefix. Only
// ed25519_create_keypair hashes and clamps; a stored private key is used as it is.

#include <cstddef>
#include <cstdint>

struct evp_md_ctx_st;

namespace lumidrex::ed25519 {

inline constexpr std::size_t sha3_256_size = 32;

// Incremental SHA3-256. Throws std::bad_alloc when the hash context cannot be made.
class Sha3Context {
 public:
  Sha3Context();
  ~Sha3Context();
  Sha3Context(const Sha3Context&) = delete;
  Sha3Context& operator=(const Sha3Context&) = delete;

  void update(const void* data, std::size_t size);
  // Writes the 32-byte digest; the context is spent afterwards.
  void finalize(std::uint8_t out[sha3_256_size]);

 private:
  evp_md_ctx_st* context_;
};

void sha3_256(const void* data, std::size_t size, std::uint8_t out[sha3_256_size]);
void sha512(const void* data, std::size_t size, std::uint8_t out[64]);

// Private key = SHA-512(seed) with byte 0 AND 248 and byte 31 AND 63 OR 64; public key = a·B.
void ed25519_create_keypair(std::uint8_t public_key[32], std::uint8_t private_key[64], const std::uint8_t seed[32]);
// A = a·B from the private key's first half. False (and no key) when a is 0 modulo the group
// order, which no key made from a seed is.
bool ed25519_public_key(std::uint8_t public_key[32], const std::uint8_t private_key[64]);
// RFC 8032 signature of the message with the expanded private key; public_key is hashed as
// given. False only when the key's scalar is 0 modulo the group order.
bool ed25519_sign(std::uint8_t signature[64], const std::uint8_t* message, std::size_t size,
                  const std::uint8_t public_key[32], const std::uint8_t private_key[64]);

// 32 bytes from the system's cryptographic random source: 0 on success, 1 when it failed (the
// buffer must then not be used).
int fill_random(std::uint8_t out[32]);

}  // namespace lumidrex::ed25519
