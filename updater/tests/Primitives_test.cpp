/*
 * Checks the hash and signature primitives against published vectors and against a Python
 * reference. The reference takes a batch of text requests and answers in the same order, so
 * answers are matched to inputs by index. Inputs come from one fixed byte pattern, which makes a
 * failure repeatable.
 */
#include <gtest/gtest.h>

#include "SigningSupport.h"
#include "lumidrex/updater/ed25519/Primitives.h"

namespace lumidrex::ed25519 {
namespace {

using test::hex;
using test::unhex;

// Byte i is (7i + 3) modulo 256: 3, 10, 17 and so on, up to 255 at i = 36 and then 6 at i = 37.
// Neighbouring bytes differ, so swapped or skipped input changes the hash.
std::vector<std::uint8_t> message(std::size_t size) {
  std::vector<std::uint8_t> m(size);
  for (std::size_t i = 0; i < size; ++i) m[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return m;
}

std::string sha3_hex(const std::vector<std::uint8_t>& m) {
  std::uint8_t out[32];
  sha3_256(m.data(), m.size(), out);
  return hex(out, 32);
}

TEST(Sha3, FipsExamples) {
  EXPECT_EQ(sha3_hex({}), "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a");
  EXPECT_EQ(sha3_hex({'a', 'b', 'c'}), "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532");
}

TEST(Sha3, AroundTheRateAndInPiecesAgreesWithPython) {
  // SHA3-256 absorbs 136 bytes at a time, so the sizes lie just below, at and just above one and
  // two such blocks, where padding changes its place.
  const std::size_t sizes[] = {1, 8, 135, 136, 137, 271, 272, 273, 1000};
  std::vector<std::string> requests;
  for (auto n : sizes) requests.push_back("sha3 " + hex(message(n)));
  const auto expected = test::signing_reference(requests);
  for (std::size_t k = 0; k < std::size(sizes); ++k) {
    const auto m = message(sizes[k]);
    EXPECT_EQ(sha3_hex(m), expected[k]) << sizes[k];
    for (std::size_t piece : {1, 3, 7, 136}) {
      Sha3Context context;
      // The last piece may be shorter: 137 bytes in pieces of 3 end with 2 bytes at offset 135.
      // The digest must not depend on how the input was cut.
      for (std::size_t at = 0; at < m.size(); at += piece) context.update(m.data() + at, std::min(piece, m.size() - at));
      std::uint8_t out[32];
      context.finalize(out);
      EXPECT_EQ(hex(out, 32), expected[k]) << sizes[k] << " in pieces of " << piece;
    }
  }
}

TEST(Sha512, BlockBoundariesAgreeWithPython) {
  // SHA-512 padding needs at least 17 bytes of a 128-byte block. 111 + 17 = 128 still fits in one
  // block, whereas 112 spills into a second.
  const std::size_t sizes[] = {0, 111, 112, 127, 128, 129};
  std::vector<std::string> requests;
  for (auto n : sizes) requests.push_back("sha512 " + hex(message(n)));
  const auto expected = test::signing_reference(requests);
  for (std::size_t k = 0; k < std::size(sizes); ++k) {
    std::uint8_t out[64];
    const auto m = message(sizes[k]);
    sha512(m.data(), m.size(), out);
    EXPECT_EQ(hex(out, 64), expected[k]) << sizes[k];
  }
}

struct Vector {
  const char* seed;
  const char* public_key;
  const char* message;
  const char* signature;
};

// RFC 8032 section 7.1, tests 1 and 3.
const Vector kRfcVectors[] = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe2465"
     "5141438e7a100b"},
    {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc0"
     "27beceea1ec40a"},
};

TEST(Ed25519, RfcVectorsFromSeeds) {
  for (const auto& v : kRfcVectors) {
    const auto seed = unhex(v.seed);
    std::uint8_t pub[32], priv[64], again[32], sig[64];
    ed25519_create_keypair(pub, priv, seed.data());
    EXPECT_EQ(hex(pub, 32), v.public_key);
    // Recomputed from the private key alone, so the stored scalar and the published key must
    // belong together.
    ASSERT_TRUE(ed25519_public_key(again, priv));
    EXPECT_EQ(hex(again, 32), v.public_key);
    const auto m = unhex(v.message);
    ASSERT_TRUE(ed25519_sign(sig, m.data(), m.size(), pub, priv));
    EXPECT_EQ(hex(sig, 64), v.signature);

    // The private key is the seed's SHA-512 with the scalar half clamped.
    std::uint8_t h[64];
    sha512(seed.data(), 32, h);
    EXPECT_EQ(priv[0], h[0] & 248);
    EXPECT_EQ(priv[31], (h[31] & 63) | 64);
    EXPECT_EQ(hex(priv + 1, 30), hex(h + 1, 30));
    EXPECT_EQ(hex(priv + 32, 32), hex(h + 32, 32));
  }
}

TEST(Ed25519, SignaturesVerifyWithPyNaCl) {
  const auto seed = unhex(kRfcVectors[0].seed);
  std::uint8_t pub[32], priv[64];
  ed25519_create_keypair(pub, priv, seed.data());
  std::vector<std::string> requests;
  std::vector<std::string> signatures;
  for (std::size_t n : {0, 1, 32, 200}) {
    const auto m = message(n);
    std::uint8_t a[64], b[64];
    ASSERT_TRUE(ed25519_sign(a, m.data(), m.size(), pub, priv));
    ASSERT_TRUE(ed25519_sign(b, m.data(), m.size(), pub, priv));
    EXPECT_EQ(hex(a, 64), hex(b, 64));  // deterministic
    requests.push_back("verify " + hex(pub, 32) + " " + hex(m) + " " + hex(a, 64));
    signatures.push_back(hex(a, 64));
  }
  // Another nonce prefix gives another signature that still verifies.
  std::uint8_t other_priv[64], other[64];
  // The copy leaves the original key usable for the comparison.
  std::copy(priv, priv + 64, other_priv);
  // Byte 40 lies in the second half, bytes 32 to 63, which feeds the nonce. The scalar in the
  // first half is untouched, so the same public key must still verify the result.
  other_priv[40] ^= 0x55;
  const auto m = message(32);
  ASSERT_TRUE(ed25519_sign(other, m.data(), m.size(), pub, other_priv));
  // Index 2 is the signature of the 32-byte message, the third size in the loop above.
  EXPECT_NE(hex(other, 64), signatures[2]);
  requests.push_back("verify " + hex(pub, 32) + " " + hex(m) + " " + hex(other, 64));
  // A changed message does not verify: the reference can say no.
  requests.push_back("verify " + hex(pub, 32) + " " + hex(message(31)) + " " + signatures[2]);

  const auto answers = test::signing_reference(requests);
  // Stops before the last answer, which belongs to the changed message and must be "bad".
  for (std::size_t k = 0; k + 1 < answers.size(); ++k) EXPECT_EQ(answers[k], "ok") << requests[k];
  EXPECT_EQ(answers.back(), "bad");
}

TEST(Ed25519, ZeroScalarIsRefused) {
  // Built by hand because ed25519_create_keypair cannot yield it: clamping sets a bit in byte 31
  // for every seed.
  std::uint8_t priv[64] = {}, pub[32], sig[64];
  EXPECT_FALSE(ed25519_public_key(pub, priv));
  EXPECT_FALSE(ed25519_sign(sig, nullptr, 0, pub, priv));
}

}  // namespace
}  // namespace lumidrex::ed25519
