/*
 * Pins the Base58 and check encodings to known texts, runs payloads through both directions, and
 * covers refused input down to the errors that Data blocks report. Plain and check decoding are
 * tested side by side, because they treat the output vector differently on failure. The last test
 * goes through Data<32>, whose decode hands the error to a callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumidrex/updater/ed25519/Base58.h"
#include "lumidrex/updater/ed25519/Data.h"

namespace lumidrex::ed25519 {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string plain(const std::vector<std::uint8_t>& bytes) {
  return encode_base58(bytes.data(), bytes.data() + bytes.size());
}

TEST(Base58, KnownTexts) {
  EXPECT_EQ(plain(bytes_of("hello world")), "StV1DL6CwTryKyV");
  // Each leading zero byte becomes a '1', and the value 1 is the digit '2'.
  EXPECT_EQ(plain({0x00, 0x00, 0x01}), "112");
  EXPECT_EQ(plain({}), "");
  EXPECT_EQ(encode_base58_check(bytes_of("abc")), "4h3c9MLkUL");
  // The check text of "abc" above equals the plain text of the payload followed by its CRC
  // 0x352441C2, low byte first.
  EXPECT_EQ(plain({'a', 'b', 'c', 0xC2, 0x41, 0x24, 0x35}), "4h3c9MLkUL");
  EXPECT_EQ(encode_base58_check(std::vector<std::uint8_t>(32, 0)), std::string(32, '1') + "5RyRTN");

  const std::string digits = "123456789";
  // 0xCBF43926 is the standard check value of CRC-32 for these nine digits.
  EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0xCBF43926u);
  EXPECT_EQ(crc32(nullptr, 0), 0u);

  std::vector<std::uint8_t> out;
  ASSERT_TRUE(decode_base58("StV1DL6CwTryKyV", out));
  EXPECT_EQ(out, bytes_of("hello world"));
  ASSERT_TRUE(decode_base58("112", out));
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0, 1}));
  ASSERT_TRUE(decode_base58_check("4h3c9MLkUL", out));
  EXPECT_EQ(out, bytes_of("abc"));
}

// Leading zeros travel through the count of '1's and trailing ones through the arithmetic, so {0,
// 255, 0, 1} and {1, 0, 0} exercise different paths.
TEST(Base58, RoundTripKeepsZerosAtBothEnds) {
  const std::vector<std::vector<std::uint8_t>> payloads = {
      {0}, {0, 0, 0}, {1, 0, 0}, {0, 255, 0, 1}, std::vector<std::uint8_t>(64, 255), std::vector<std::uint8_t>(68, 0x5a)};
  for (const auto& p : payloads) {
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(decode_base58(plain(p).c_str(), out));
    EXPECT_EQ(out, p);
    ASSERT_TRUE(decode_base58_check(encode_base58_check(p).c_str(), out));
    EXPECT_EQ(out, p);
  }
  // Texts stay within the sizes the request texts rely on.
  EXPECT_LE(encode_base58_check(std::vector<std::uint8_t>(32, 255)).size(), 50u);
  // 64 bytes and the CRC make 544 bits; at about 5.858 bits a character that is 92.9, so 93
  // characters.
  EXPECT_LE(encode_base58_check(std::vector<std::uint8_t>(64, 255)).size(), 93u);
}

TEST(Base58, WhitespaceAndForeignCharacters) {
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(decode_base58_check(" \t4h3c9MLkUL\r\n", out));
  EXPECT_EQ(out, bytes_of("abc"));

  // Plain decoding of nothing gives no bytes; check decoding needs at least four.
  out = {9};
  ASSERT_TRUE(decode_base58("", out));
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(decode_base58(" \n ", out));
  EXPECT_TRUE(out.empty());
  out = {9};
  EXPECT_FALSE(decode_base58_check("", out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(decode_base58_check("  ", out));

  // A failed plain decode leaves the output as it was; a failed check decode empties it.
  for (const char* bad : {"4h3c 9MLkUL", "4h3c0MLkUL", "4h3cOMLkUL", "4h3cIMLkUL", "4h3clMLkUL", "4h3c+MLkUL"}) {
    out = {7, 7};
    EXPECT_FALSE(decode_base58(bad, out)) << bad;
    EXPECT_EQ(out, (std::vector<std::uint8_t>{7, 7})) << bad;
    EXPECT_FALSE(decode_base58_check(bad, out)) << bad;
    EXPECT_TRUE(out.empty()) << bad;
  }

  // "1111" is four zero bytes: an empty payload whose CRC-32 is 0.
  ASSERT_TRUE(decode_base58_check("1111", out));
  EXPECT_TRUE(out.empty());
}

TEST(Base58, WrongCheckBytesFail) {
  // Still valid Base58, so only the CRC comparison can refuse it: the last byte is 0x36 instead of
  // 0x35.
  std::vector<std::uint8_t> bytes = {'a', 'b', 'c', 0xC2, 0x41, 0x24, 0x36};
  std::vector<std::uint8_t> out = {1};
  EXPECT_FALSE(decode_base58_check(plain(bytes).c_str(), out));
  EXPECT_TRUE(out.empty());
  // Here the check bytes are right for "abc" but the payload is "abd".
  bytes = {'a', 'b', 'd', 0xC2, 0x41, 0x24, 0x35};
  EXPECT_FALSE(decode_base58_check(plain(bytes).c_str(), out));
}

TEST(Base58, DataBlocksReportTheirErrors) {
  struct Reported {
    int code = 0;
    std::string message;
    std::string category;
  };
  const auto decode32 = [](const std::string& text, Reported& r) {
    Data<32> block;
    block[0] = 42;
    const bool good = block.decode(text, [&](const std::error_code& e) {
      // Copied into strings at once, since the error's category lives only during the callback.
      r = {e.value(), e.message(), e.category().name()};
    });
    if (!good) {
      EXPECT_EQ(block[0], 42);  // unchanged on failure
    }
    return good;
  };
  Reported r;
  // The check bytes are good but the payload is empty, so it is the size comparison that fails.
  EXPECT_FALSE(decode32("1111", r));
  EXPECT_EQ(r.code, 1001);
  EXPECT_EQ(r.message, "size of decoded vector is not equal to expected size: 0 <> 32");
  EXPECT_EQ(r.category, "base58 error");
  // 0 is not in the alphabet; no message is passed for this failure, so the text is the category's
  // own.
  EXPECT_FALSE(decode32("4h3c0MLkUL", r));
  EXPECT_EQ(r.code, 1000);
  EXPECT_EQ(r.message, "base58 check string decode error");

  const Data<32> zero;
  EXPECT_EQ(zero.encode(), std::string(32, '1') + "5RyRTN");
  EXPECT_TRUE(zero.is_valid());
  Data<32> back;
  // A byte other than zero shows that decode really overwrites the block.
  back[5] = 1;
  ASSERT_TRUE(back.decode(zero.encode(), {}));  // an empty handler is allowed
  EXPECT_EQ(back, zero);

  // The category's own texts, and the generic texts of other codes.
  EXPECT_EQ(error_category().message(1001), "unexpected data size ");
  EXPECT_EQ(error_category().message(1002), "data is empty");
  EXPECT_EQ(error_category().message(2), std::generic_category().message(2));
  EXPECT_EQ(error_category("stored").message(1000), "stored");
}

}  // namespace
}  // namespace lumidrex::ed25519
