/*
 * Checks digests, seeds, key pairs and signatures, in part against test::signing_reference, which
 * takes a list of request lines and gives an answer for each at the same index. A Digest is built
 * by a callback that appends items to a Calculator. A phrase is hashed into a seed, the seed gives
 * the Pair, and the Pair signs a Digest. Keys also travel as Base58 text with a check value, which
 * is verified when a Pair is made from it.
 */
#include <gtest/gtest.h>

#include "SigningSupport.h"
#include "lumidrex/updater/ed25519/Base58.h"
#include "lumidrex/updater/ed25519/Keys.h"
#include "lumidrex/updater/ed25519/Primitives.h"

namespace lumidrex::ed25519 {
namespace {

using test::hex;

// Hashes bytes that a test spells out itself, so the expected value does not depend on how the
// Calculator lays out its items.
std::string sha3_hex(const std::vector<std::uint8_t>& bytes) {
  std::uint8_t out[32];
  sha3_256(bytes.data(), bytes.size(), out);
  return hex(out, 32);
}

TEST(Digest, IsTheHashOfTheItemsBytes) {
  EXPECT_EQ(hex(Digest([](Digest::Calculator&) {})), sha3_hex({}));
  const Digest abc([](Digest::Calculator& c) { c.append(std::string("abc")); });
  EXPECT_EQ(hex(abc), "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532");
  // Neither lengths nor separators are hashed, so "ab", an empty text and "c" give the digest of
  // "abc".
  const Digest split([](Digest::Calculator& c) {
    c.append(std::string("ab"));
    c.append(std::string());
    c.append(std::string("c"));
  });
  EXPECT_EQ(split, abc);

  // Integers enter in little-endian order by default: 0x0102 becomes 02 01, and the int8 value -1
  // becomes ff.
  const Digest little([](Digest::Calculator& c) {
    EXPECT_EQ(c.is_big_endian(), 0);
    c.append(std::int16_t{0x0102});
    c.append(std::int32_t{0x01020304});
    c.append(std::int8_t{-1});
    c.append(std::uint8_t{7});
  });
  EXPECT_EQ(hex(little), sha3_hex({0x02, 0x01, 0x04, 0x03, 0x02, 0x01, 0xff, 0x07}));
  // The byte order is set before the first append, and 0x01020304 then enters as 01 02 03 04.
  const Digest big([](Digest::Calculator& c) {
    c.set_big_endian(1);
    EXPECT_NE(c.is_big_endian(), 0);
    c.append(std::int16_t{0x0102});
    c.append(std::int32_t{0x01020304});
  });
  EXPECT_EQ(hex(big), sha3_hex({0x01, 0x02, 0x01, 0x02, 0x03, 0x04}));

  // A seed enters as its 32 bytes, like a byte vector; a private key as its 64.
  const Seed seed("phrase");
  const Digest from_seed([&](Digest::Calculator& c) { c.append(seed); });
  const Digest from_vector([&](Digest::Calculator& c) { c.append(std::vector<std::uint8_t>(seed.begin(), seed.end())); });
  EXPECT_EQ(from_seed, from_vector);
  const auto pair = keys::Pair::from_secret_phrase("phrase").value();
  const Digest from_key([&](Digest::Calculator& c) { c.append(pair.private_key); });
  EXPECT_EQ(hex(from_key), sha3_hex({pair.private_key.begin(), pair.private_key.end()}));

  // An exception from the callback leaves the constructor, so no digest of half the items comes
  // into being.
  EXPECT_THROW(Digest([](Digest::Calculator&) { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(Seed, FromPhraseIsItsHashAndRandomSeedsDiffer) {
  const Seed a("secret phrase"), b("secret phrase");
  EXPECT_EQ(a, b);
  EXPECT_EQ(hex(a), test::signing_reference({"sha3 " + hex(std::string("secret phrase"))})[0]);
  const auto r1 = Seed::random(), r2 = Seed::random();
  ASSERT_TRUE(r1 && r2);
  EXPECT_NE(*r1, *r2);
  EXPECT_NE(*r1, Data<32>());
}

TEST(Pair, FromPhraseMatchesThePyNaClKeyOfItsSeed) {
  // The length 10 is needed because the last phrase starts with a zero byte, where a constructor
  // without it would stop: three escaped bytes, a space and six letters.
  const std::string phrases[] = {"a", "secret phrase", std::string("\0\x01\xff binary", 10)};
  std::vector<std::string> requests;
  for (const auto& p : phrases) requests.push_back("phrase " + hex(p));
  const auto expected = test::signing_reference(requests);
  for (std::size_t k = 0; k < std::size(phrases); ++k) {
    const auto pair = keys::Pair::from_secret_phrase(phrases[k]);
    ASSERT_TRUE(pair);
    EXPECT_EQ(hex(pair->public_key) + " " + hex(pair->private_key), expected[k]);
    // Clamping: lowest three bits of byte 0 clear, top bit of byte 31 clear, the next set.
    EXPECT_EQ(pair->private_key[0] & 7, 0);
    EXPECT_EQ(pair->private_key[31] & 0xc0, 0x40);
    // The private key's text gives the same pair back.
    const auto back = keys::Pair::from_private_key(pair->private_key.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->public_key, pair->public_key);
    EXPECT_EQ(back->private_key, pair->private_key);
    // A Base58 character carries about 5.86 bits. The 64 key bytes and 4 check bytes are 544 bits,
    // so 93 characters suffice; 32 and 4 bytes are 288 bits, so 50 do.
    EXPECT_LE(pair->private_key.encode().size(), 93u);
    EXPECT_LE(pair->public_key.encode().size(), 50u);
  }
}

TEST(Pair, RefusedKeyTextsAndPhrases) {
  std::error_code code;
  std::string message;
  // Each failure overwrites code and message, so they have to be checked before the next call that
  // uses this handler.
  const ErrorHandler handler = [&](const std::error_code& e) {
    code = e;
    message = e.message();
  };
  EXPECT_FALSE(keys::Pair::from_private_key("", handler));
  EXPECT_EQ(code.value(), 1002);
  EXPECT_EQ(message, "private keyis empty");
  EXPECT_FALSE(keys::Pair::from_secret_phrase("", handler));
  EXPECT_EQ(code.value(), 1002);
  EXPECT_EQ(message, "secret phrase is empty");

  // 64 bytes followed by a wrong CRC-32.
  std::vector<std::uint8_t> bytes(68, 9);
  // Bytes 64 to 67 become 1, 2, 3, 4 in place of the real check value. encode_base58 is used
  // because encode_base58_check would append a correct one.
  for (int k = 0; k < 4; ++k) bytes[64 + k] = static_cast<std::uint8_t>(k + 1);
  EXPECT_FALSE(keys::Pair::from_private_key(encode_base58(bytes.data(), bytes.data() + bytes.size()), handler));
  EXPECT_EQ(code.value(), 1000);
  EXPECT_EQ(message, "base58 check string decode error");

  // The check value is right this time, so decoding gets as far as the size comparison and reports
  // 1001 instead of 1000.
  EXPECT_FALSE(keys::Pair::from_private_key(encode_base58_check(std::vector<std::uint8_t>(63, 9)), handler));
  EXPECT_EQ(code.value(), 1001);
  EXPECT_EQ(message, "size of decoded vector is not equal to expected size: 63 <> 64");

  // A key whose scalar is 0 would sign for anyone; it gives no pair.
  EXPECT_FALSE(keys::Pair::from_private_key(encode_base58_check(std::vector<std::uint8_t>(64, 0)), handler));
  EXPECT_EQ(code.value(), EINVAL);

  // Without a handler, failures are silent.
  EXPECT_FALSE(keys::Pair::from_private_key("0OIl"));
}

TEST(Pair, SignaturesOfDigestsVerifyWithPyNaCl) {
  const auto pair = keys::Pair::from_secret_phrase("identity").value();
  const Digest digest([](Digest::Calculator& c) {
    c.append(std::string("token"));
    c.append(std::string("cuid"));
  });
  const auto first = pair.sign(digest);
  const auto second = pair.sign(digest);
  ASSERT_TRUE(first && second);
  // Ed25519 derives its per-signature number from the key and the message, not from a random
  // source, so signing twice gives the same bytes.
  EXPECT_EQ(*first, *second);
  EXPECT_LE(first->encode().size(), 93u);
  const auto answers = test::signing_reference({
      "verify " + hex(pair.public_key) + " " + hex(digest) + " " + hex(*first),
      // The digest's text is not what is signed.
      "verify " + hex(pair.public_key) + " " + hex(digest.encode()) + " " + hex(*first),
  });
  EXPECT_EQ(answers[0], "ok");
  // The refused request also shows that the reference does not simply answer "ok" to everything.
  EXPECT_EQ(answers[1], "bad");
}

}  // namespace
}  // namespace lumidrex::ed25519
