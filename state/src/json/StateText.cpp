#include "StateText.h"

#include <cereal/details/helpers.hpp>

#include "lumidrex/core/Error.h"

namespace lumidrex::impl {
namespace {

bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// The reader keeps at most 20 significant digits in 64 bits and rounds on the next one:
// 18446744073709551615 rounded up wraps to 0.
bool rounds_past_64_bits(std::string_view mantissa) {
  std::string digits;
  for (const char c : mantissa) {
    if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits.size() > 20 && digits.starts_with("18446744073709551615") && digits[20] >= '5';
}

void check_number(std::string_view token) {
  if (token.size() > max_number_length) {
    throw cereal::Exception(format_error("The state file holds a number of %zu characters; the limit is %zu",
                                         token.size(), max_number_length));
  }
  const auto e = token.find_first_of("eE");
  const auto mantissa = token.substr(0, e);
  if (rounds_past_64_bits(mantissa)) {
    throw cereal::Exception(format_error("The state file holds the number %.*s, whose digits exceed the 64-bit "
                                         "significand of the reader",
                                         static_cast<int>(token.size()), token.data()));
  }
  if (mantissa.find_first_of("123456789") != std::string_view::npos) return;
  const auto point = mantissa.find('.');
  long exponent = point == std::string_view::npos ? 0 : -static_cast<long>(mantissa.size() - point - 1);
  if (e != std::string_view::npos) {
    auto digits = token.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    long value = 0;
    for (const char c : digits) {
      if (c >= '0' && c <= '9' && value < 100000) value = value * 10 + (c - '0');
    }
    exponent += negative ? -value : value;
  }
  if (exponent < -max_zero_exponent || exponent > max_zero_exponent) {
    throw cereal::Exception(format_error("The state file holds the zero %.*s with a decimal exponent beyond %d",
                                         static_cast<int>(token.size()), token.data(), max_zero_exponent));
  }
}

}  // namespace

std::string read_state_text(std::istream& in) {
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > max_state_text_size) {
      throw cereal::Exception(format_error("The state file is larger than %zu bytes", max_state_text_size));
    }
  }
  return text;
}

void check_state_text(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > max_state_nesting) {
        throw cereal::Exception(
            format_error("The state file nests objects and arrays deeper than %d levels", max_state_nesting));
      }
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t end = i;
      while (end < text.size() && is_number_char(text[end])) ++end;
      check_number(text.substr(i, end - i));
      i = end - 1;
    }
  }
}

}  // namespace lumidrex::impl
