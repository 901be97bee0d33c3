/*
 * Checks the text helpers against fixed strings and, for Base64 and the hash, against a Python
 * process that computes the same result on its own. The fixed cases settle line breaks, padding
 * and malformed input; the random ones cover lengths and byte values nobody listed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Text.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

TEST(Base64, EncodesGroupsPadsAndBreaksLines) {
  // A complete final group is followed by a break even on a short line, while a padded one, as in
  // the next case, is not.
  EXPECT_EQ(base64_encode("abc", 76), "YWJj\r\n");
  EXPECT_EQ(base64_encode("ab", 76), "YWI=");
  EXPECT_EQ(base64_encode("a", 76), "YQ==");
  EXPECT_EQ(base64_encode("", 76), "");
  // A line length below 4 breaks after every group.
  EXPECT_EQ(base64_encode("abcabcab", 2), "YWJj\r\nYWJj\r\nYWI=");
  // When the last group ends a line and the length is a multiple of three: one break only.
  EXPECT_EQ(base64_encode("abcabc", 8), "YWJjYWJj\r\n");
  EXPECT_EQ(base64_encode("abcabcabc", 8), "YWJjYWJj\r\nYWJj\r\n");
}

TEST(Base64, DecodeSkipsForeignCharactersAndShortGroups) {
  EXPECT_EQ(base64_decode("YW Jj\r\n"), "abc");
  EXPECT_EQ(base64_decode("YWI="), "ab");
  EXPECT_EQ(base64_decode("Y"), "");
  EXPECT_EQ(base64_decode("=== \r\n"), "");
  // Two characters carry 12 bits, enough for one byte; the single "Y" above carries 6 and yields
  // nothing.
  EXPECT_EQ(base64_decode("YQ"), "a");
}

TEST(Base64, RandomInputsAgreeWithPythonAndRoundTrip) {
  // The fixed seed repeats the same samples on each run, so a failure can be reproduced.
  std::mt19937 rng(1234);
  // One process judges all samples. ':' and '|' occur in neither hex nor Base64, so they can
  // separate the fields; the last '|' leaves an empty piece that [:-1] drops.
  std::string script =
      "import base64,sys\n"
      "for line in sys.stdin.read().split('|')[:-1]:\n"
      "    hexin, enc = line.split(':', 1)\n"
      "    ok = base64.b64decode(''.join(enc.split())) == bytes.fromhex(hexin)\n"
      "    print('1' if ok else '0', end='')\n";
  std::string input;
  std::vector<std::string> samples;
  for (int i = 0; i < 200; ++i) {
    std::string bytes(rng() % 300, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng() & 0xFF);
    const auto encoded = base64_encode(bytes, 4 + rng() % 100);
    EXPECT_EQ(base64_decode(encoded), bytes);
    static constexpr char hex[] = "0123456789abcdef";
    std::string h;
    // With a signed char, bytes from 0x80 up would give a negative index into hex.
    for (unsigned char b : bytes) {
      h.push_back(hex[b >> 4]);
      h.push_back(hex[b & 15]);
    }
    input += h + ":" + encoded + "|";
  }
  const auto result = test::run_capture({test::python(), "-c", script}, input);
  EXPECT_EQ(result, std::string(200, '1'));
}

TEST(Encoding, Utf8AndWideRoundTrip) {
  // The literal is split before "e" because e is a hex digit and would be read as part of \x9F.
  const std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x8E\x9E";
  const auto wide = utf8_to_wide(text);
  // Nine elements, one per code point: wchar_t must hold 32 bits for the last one to fit without
  // surrogates.
  ASSERT_EQ(wide.size(), 9u);
  EXPECT_EQ(wide[2], L'\u00FC');
  EXPECT_EQ(static_cast<char32_t>(wide[8]), U'\U0001F39E');
  EXPECT_EQ(wide_to_utf8(wide), text);
  EXPECT_EQ(utf8_to_wstring(nullptr, 3), L"");
  EXPECT_EQ(utf8_to_wstring("abcdef", 3), L"abc");
  // A length of 0 means up to the terminator, not an empty string.
  EXPECT_EQ(utf8_to_wstring("abc", 0), L"abc");
  // One bad sequence empties the whole result; the valid "bad " before it is not kept.
  EXPECT_EQ(utf8_to_wide("bad \xC3"), L"");
  EXPECT_EQ(utf8_to_wide("\xC0\xAF"), L"");  // overlong
}

TEST(Encoding, EmptyVariableCountsAsUnset) {
  ::setenv("LUMIDREX_TEST_EMPTY", "", 1);
  ::unsetenv("LUMIDREX_TEST_UNSET");
  ::setenv("LUMIDREX_TEST_SET", "v\xC3\xA4lue", 1);
  EXPECT_EQ(get_env("LUMIDREX_TEST_EMPTY"), "");
  EXPECT_EQ(get_env("LUMIDREX_TEST_UNSET"), "");
  EXPECT_EQ(get_env("LUMIDREX_TEST_SET"), "v\xC3\xA4lue");
}

TEST(Hash, Fnv1aMatchesIndependentReference) {
  EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
  const std::string id = "film_gates_academy_super_35mm_137";
  // Python integers do not overflow, so the mask reproduces the wrap-around of 64-bit arithmetic.
  const auto script =
      "import sys\nh=0xcbf29ce484222325\n"
      "for b in sys.argv[1].encode():\n    h=((h^b)*0x100000001b3)&0xFFFFFFFFFFFFFFFF\n"
      "print(h, end='')";
  EXPECT_EQ(test::run_capture({test::python(), "-c", script, id}), std::to_string(fnv1a64(id)));
}

}  // namespace
}  // namespace lumidrex
