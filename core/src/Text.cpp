/*
 * Converts text between UTF-8 and wide strings, encodes and decodes base64, and offers small
 * helpers for the environment, printf-style formatting and line breaks. The functions share no
 * mutable state. Problems such as malformed UTF-8, a null format or an unset variable are reported
 * as an empty string, so a caller can't tell them from a result that really is empty.
 */
#include "lumidrex/core/Text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumidrex {
namespace {

// The lead byte gives the number of continuation bytes, each of which adds six bits. E2 82 AC
// starts with 2, becomes 0x82 and then 0x20AC. On false, out keeps what was decoded before the bad
// sequence.
bool decode_utf8(std::string_view in, std::wstring& out) {
  std::size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    char32_t cp = 0;
    std::size_t extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // Refuses a sequence cut off by the end of the input before the loop reads past it.
    if (i + extra >= in.size() && extra > 0) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are invalid.
    static constexpr char32_t min_for_length[] = {0, 0x80, 0x800, 0x10000};
    // C0 80, for example, decodes to 0 with one extra byte, which is below 0x80 and so overlong.
    if (cp < min_for_length[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    out.push_back(static_cast<wchar_t>(cp));
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::wstring utf8_to_wide(const std::string& text) {
  // Up to the terminating NUL, as a C string would be read.
  return utf8_to_wstring(text.c_str(), 0);
}

// A length of 0 means that text ends with a NUL and is measured here; with another length, NULs
// inside the text are converted too. One invalid sequence empties the whole result.
std::wstring utf8_to_wstring(const char* text, std::size_t length) {
  if (text == nullptr) return {};
  const std::size_t n = length == 0 ? std::strlen(text) : length;
  std::wstring out;
  out.reserve(n);
  if (!decode_utf8(std::string_view(text, n), out)) return {};
  return out;
}

// Stops at the first NUL and returns an empty string if a character is a surrogate or above
// U+10FFFF.
std::string wide_to_utf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (const wchar_t wc : text) {
    if (wc == 0) break;
    const auto cp = static_cast<char32_t>(wc);
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {};
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      // U+1F600 gives F0 9F 98 80: the top three bits go into the lead byte, then six into each
      // following byte.
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string get_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int alphabet_index(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

// line_length counts characters and is rounded down to whole groups of four, with at least one
// group: 76 gives 19 groups, or 57 input bytes, per line.
std::string base64_encode(const std::string& bytes, std::size_t line_length) {
  std::string out;
  if (bytes.empty()) return out;
  const std::size_t groups_per_line = line_length < 4 ? 1 : line_length / 4;
  out.reserve((bytes.size() + 2) / 3 * 4 + (bytes.size() / 3 / groups_per_line + 1) * 2);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  std::size_t groups_in_line = 0;
  bool ends_with_break = false;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out.push_back(kAlphabet[(v >> 18) & 0x3F]);
    out.push_back(kAlphabet[(v >> 12) & 0x3F]);
    out.push_back(kAlphabet[(v >> 6) & 0x3F]);
    out.push_back(kAlphabet[v & 0x3F]);
    ends_with_break = false;
    if (++groups_in_line == groups_per_line) {
      out += "\r\n";
      groups_in_line = 0;
      ends_with_break = true;
    }
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) {
    // Skipped when the last group filled its line, since the loop has then already written the
    // break.
    if (!ends_with_break) out += "\r\n";
  } else {
    // One left byte gives two characters and two pads: "M" is 0x4D0000, whose top two groups of
    // six bits are 19 and 16, so "TQ==".
    unsigned v = data[i] << 16;
    if (rest == 2) v |= data[i + 1] << 8;
    out.push_back(kAlphabet[(v >> 18) & 0x3F]);
    out.push_back(kAlphabet[(v >> 12) & 0x3F]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=');
    out.push_back('=');
  }
  return out;
}

std::string base64_decode(const std::string& text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  unsigned accumulator = 0;
  int count = 0;
  for (const char ch : text) {
    const int index = alphabet_index(static_cast<unsigned char>(ch));
    // Line breaks and '=' are skipped here like other characters outside the alphabet, so the end
    // of the data is judged by count alone.
    if (index < 0) continue;
    accumulator = (accumulator << 6) | static_cast<unsigned>(index);
    if (++count == 4) {
      out.push_back(static_cast<char>((accumulator >> 16) & 0xFF));
      out.push_back(static_cast<char>((accumulator >> 8) & 0xFF));
      out.push_back(static_cast<char>(accumulator & 0xFF));
      accumulator = 0;
      count = 0;
    }
  }
  // Two characters left hold one byte and three hold two; a single one has just six bits and is
  // dropped. The shift lines them up as in a full group.
  if (count > 1) {
    accumulator <<= 6 * (4 - count);
    out.push_back(static_cast<char>((accumulator >> 16) & 0xFF));
    if (count == 3) out.push_back(static_cast<char>((accumulator >> 8) & 0xFF));
  }
  return out;
}

std::string format_text(const char* format, va_list args) {
  if (!format) return {};
  // The measuring pass uses up its va_list, so it gets a copy and args stays usable for the second
  // pass.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  // The extra byte is for the NUL that vsnprintf writes; the resize below removes it.
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::string escape_line_breaks(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == '\n')
      escaped += "\\n";
    else if (c == '\r')
      escaped += "\\r";
    else
      escaped += c;
  }
  return escaped;
}

}  // namespace lumidrex
