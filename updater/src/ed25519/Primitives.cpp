/*
 * Wraps OpenSSL's SHA3-256 and libsodium's Ed25519 arithmetic for the key, digest and signing
 * code. A private key here is 64 bytes, the SHA-512 of the seed: the clamped scalar in the first
 * half and the prefix for the nonce hash in the second. Signing therefore works from single scalar
 * and point operations on this expanded form. The public-key and signing functions call
 * ensure_sodium first, and their secret scalars sit in Secret so that each return path wipes them.
 */
#include "lumidrex/updater/ed25519/Primitives.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <cstring>
#include <new>

#include "lumidrex/core/Secret.h"
#include "lumidrex/updater/ed25519/Data.h"

namespace lumidrex::ed25519 {
namespace {

void ensure_sodium() {
  // Thread-safe and idempotent; only picks the fastest implementations.
  static const int ready = sodium_init();
  (void)ready;
}

// Scratch that holds secret values and is wiped when it goes out of scope.
template <std::size_t N>
struct Secret {
  unsigned char bytes[N] = {};
  ~Secret() { sodium_memzero(bytes, N); }
};

// s mod L of 32 little-endian bytes.
void reduce_scalar(unsigned char out[32], const std::uint8_t in[32]) {
  // libsodium reduces a 64-byte value, so the upper 32 bytes stay zero and leave the number
  // unchanged.
  Secret<64> wide;
  std::memcpy(wide.bytes, in, 32);
  crypto_core_ed25519_scalar_reduce(out, wide.bytes);
}

// Encoding of r·B; r is reduced. The neutral element for r = 0, which libsodium refuses.
void base_point_times(unsigned char out[32], const unsigned char r[32]) {
  if (crypto_scalarmult_ed25519_base_noclamp(out, r) != 0) {
    std::memset(out, 0, 32);
    out[0] = 1;
  }
}

}  // namespace

Sha3Context::Sha3Context() : context_(EVP_MD_CTX_new()) {
  if (!context_ || EVP_DigestInit_ex(context_, EVP_sha3_256(), nullptr) != 1) {
    // A throwing constructor gets no destructor call, so the context is freed here;
    // EVP_MD_CTX_free accepts null.
    EVP_MD_CTX_free(context_);
    throw std::bad_alloc();
  }
}

Sha3Context::~Sha3Context() { EVP_MD_CTX_free(context_); }

void Sha3Context::update(const void* data, std::size_t size) {
  // Empty input adds nothing to the hash and skips the call, so data may be null when size is 0.
  if (size > 0 && EVP_DigestUpdate(context_, data, size) != 1) throw std::bad_alloc();
}

void Sha3Context::finalize(std::uint8_t out[sha3_256_size]) {
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context_, out, &size) != 1 || size != sha3_256_size) throw std::bad_alloc();
}

void sha3_256(const void* data, std::size_t size, std::uint8_t out[sha3_256_size]) {
  Sha3Context context;
  context.update(data, size);
  context.finalize(out);
}

void sha512(const void* data, std::size_t size, std::uint8_t out[64]) {
  ensure_sodium();
  crypto_hash_sha512(out, static_cast<const unsigned char*>(data), size);
}

void ed25519_create_keypair(std::uint8_t public_key[32], std::uint8_t private_key[64], const std::uint8_t seed[32]) {
  sha512(seed, 32, private_key);
  private_key[0] &= 248;
  // Clears the two top bits, and the next line sets bit 254, so 0xFF becomes 0x3F and then 0x7F.
  // With the low three bits of byte 0 cleared above, the scalar is a multiple of 8.
  private_key[31] &= 63;
  private_key[31] |= 64;
  ed25519_public_key(public_key, private_key);  // a clamped scalar is never 0 modulo L
}

bool ed25519_public_key(std::uint8_t public_key[32], const std::uint8_t private_key[64]) {
  ensure_sodium();
  Secret<32> a;
  reduce_scalar(a.bytes, private_key);
  if (sodium_is_zero(a.bytes, 32)) return false;
  return crypto_scalarmult_ed25519_base_noclamp(public_key, a.bytes) == 0;
}

bool ed25519_sign(std::uint8_t signature[64], const std::uint8_t* message, std::size_t size,
                  const std::uint8_t public_key[32], const std::uint8_t private_key[64]) {
  ensure_sodium();
  Secret<32> a;
  reduce_scalar(a.bytes, private_key);
  if (sodium_is_zero(a.bytes, 32)) return false;

  // r = SHA-512(prefix || M) mod L; R = r·B.
  Secret<64> hash;
  Secret<32> r;
  crypto_hash_sha512_state state;
  crypto_hash_sha512_init(&state);
  // The nonce depends only on the key's second half and the message, so signing the same message
  // again with the same keys gives the same signature.
  crypto_hash_sha512_update(&state, private_key + 32, 32);
  crypto_hash_sha512_update(&state, message, size);
  crypto_hash_sha512_final(&state, hash.bytes);
  crypto_core_ed25519_scalar_reduce(r.bytes, hash.bytes);
  unsigned char encoded_r[32];
  base_point_times(encoded_r, r.bytes);

  // k = SHA-512(R || A || M) mod L; S = (r + k·a) mod L.
  unsigned char k_wide[64], k[32];
  crypto_hash_sha512_init(&state);
  crypto_hash_sha512_update(&state, encoded_r, 32);
  // The caller's public key goes in as given, so it must belong to private_key or the signature
  // will not verify.
  crypto_hash_sha512_update(&state, public_key, 32);
  crypto_hash_sha512_update(&state, message, size);
  crypto_hash_sha512_final(&state, k_wide);
  sodium_memzero(&state, sizeof state);
  crypto_core_ed25519_scalar_reduce(k, k_wide);
  Secret<32> ka;
  crypto_core_ed25519_scalar_mul(ka.bytes, k, a.bytes);
  // signature is written only from here on, so a refused key leaves it untouched.
  std::memcpy(signature, encoded_r, 32);
  crypto_core_ed25519_scalar_add(signature + 32, r.bytes, ka.bytes);
  return true;
}

int fill_random(std::uint8_t out[32]) { return random_bytes(out, 32) ? 0 : 1; }

// Unlike a plain memset, sodium_memzero is not dropped when the buffer is never read again.
void wipe(void* data, std::size_t size) { sodium_memzero(data, size); }

}  // namespace lumidrex::ed25519
