/*
 * Checks and repairs text by walking it one UTF-8 sequence at a time. Both public functions step
 * through the same decoder, whose length 0 marks bytes that form no valid sequence. One stops at
 * the first bad or control character, the other replaces it and goes on.
 */
#include "PresetChecks.h"

#include <utility>

namespace lumidrex::ofx::impl {
namespace {

// Decodes the UTF-8 sequence at text[i]: its code point and length, or length 0 when the bytes
// there are no valid sequence (overlong forms, surrogates and values past U+10FFFF included).
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t i) {
  // char may be signed, which would make bytes from 0x80 up negative and pass the ASCII test
  // below.
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return {0, 0};
  }
  if (i + length > text.size()) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (next & 0x3F);
  }
  // Indexed by length: the bytes C0 80 decode to 0, below the 0x80 that two bytes need, so they
  // are refused as overlong.
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {0, 0};
  return {code, length};
}

bool control(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

}  // namespace

// Empty text passes.
bool displayable(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = decode_at(text, i);
    if (length == 0 || control(code)) return false;
    i += length;
  }
  return true;
}

std::string clean_label(std::string_view text) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = decode_at(text, i);
    if (length > 0 && (control(code) || code == ' ')) {
      // The blank is only noted here and written before the next kept character, so leading and
      // trailing ones vanish: "a", tab, newline, "b" gives "a b".
      blank = !out.empty();
    } else {
      if (blank) out.push_back(' ');
      blank = false;
      if (length == 0)
        out += "\xEF\xBF\xBD";  // U+FFFD
      else
        out.append(text.substr(i, length));
    }
    // Invalid input advances by one byte, so a cut-off E2 82 at the end gives two U+FFFD.
    i += length == 0 ? 1 : length;
  }
  return out;
}

}  // namespace lumidrex::ofx::impl
