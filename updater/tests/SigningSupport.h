/*
 * Converts between bytes and lowercase hex, and pipes request lines through a Python script whose
 * answers the signing tests can compare with.
 */
#pragma once
// Helpers of the signing tests: hex text and the Python reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lumidrex/testing/Support.h"

namespace lumidrex::test {

inline std::string hex(const std::uint8_t* data, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += digits[data[i] >> 4];
    text += digits[data[i] & 15];
  }
  return text;
}

template <class Bytes>
std::string hex(const Bytes& bytes) {
  return hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

inline std::vector<std::uint8_t> unhex(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  // A trailing single digit is dropped: "0af" gives the one byte 0x0a. Text that is not hex makes
  // stoi throw.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Answers of signing_reference.py, one per request line.
inline std::vector<std::string> signing_reference(const std::vector<std::string>& requests) {
  std::string input;
  for (const auto& r : requests) input += r + "\n";
  int code = -1;
  const auto out = run_capture({python(), std::string(LUMIDREX_TEST_SOURCE_DIR) + "/signing_reference.py"}, input, &code);
  EXPECT_EQ(code, 0);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    const auto end = out.find('\n', start);
    // Without a final newline, end is npos and substr takes the rest of the output.
    lines.push_back(out.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(lines.size(), requests.size());
  // EXPECT_EQ does not stop the test, so missing answers become empty strings and callers can
  // still index by request.
  lines.resize(requests.size());
  return lines;
}

}  // namespace lumidrex::test
