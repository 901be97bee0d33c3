#include "StateText.h"

#include <cereal/details/helpers.hpp>

#include "lumidrex/core/Error.h"

namespace lumidrex::impl {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number as the parser reads one: '-'? int ('.' digits)? ([eE] [+-]? digits)?. A fraction or
// an exponent without digits is not part of it (the parser stops there with an error).
struct NumberToken {
  std::string_view text;      // the whole token
  std::string_view integer;   // digits before the point
  std::string_view fraction;  // digits after the point
  long exponent = 0;          // the written exponent, held within +-100000
};

NumberToken scan_number(std::string_view text, std::size_t start) {
  NumberToken token;
  std::size_t i = start;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t integer = i;
  if (i < text.size() && text[i] == '0') {
    ++i;  // a leading zero stands alone
  } else {
    while (i < text.size() && is_digit(text[i])) ++i;
  }
  token.integer = text.substr(integer, i - integer);
  if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) {
    const std::size_t fraction = ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    token.fraction = text.substr(fraction, i - fraction);
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    const bool negative = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      long value = 0;
      for (; j < text.size() && is_digit(text[j]); ++j) {
        if (value < 100000) value = value * 10 + (text[j] - '0');
      }
      token.exponent = negative ? -value : value;
      i = j;
    }
  }
  token.text = text.substr(start, i - start);
  return token;
}

// The reader keeps at most 20 significant digits in 64 bits and rounds on the next one:
// 18446744073709551615 rounded up wraps to 0.
bool rounds_past_64_bits(std::string_view digits) {
  return digits.size() > 20 && digits.starts_with("18446744073709551615") && digits[20] >= '5';
}

// Significant digits of the two rounding bounds of a double, as 0.d1d2... x 10^K: half the
// smallest subnormal, 2^-1075 (K = -323), and the largest double plus half its unit in the
// last place, (2^53 - 1/2) x 2^971 (K = 309). A number at or below the first reads as zero, one
// at or above the second as infinity. A token holds at most 31 digits, fewer than these.
constexpr std::string_view zero_bound = "2470328229206232720882843964341106861825";
constexpr int zero_bound_exponent = -323;
constexpr std::string_view infinity_bound = "1797693134862315807937289714053034150799";
constexpr int infinity_bound_exponent = 309;

// Whether a nonzero value 0.digits x 10^exponent rounds to a finite, nonzero double. Beyond that
// the parser's full-precision path indexes its table of powers of ten out of range or builds
// the double from an overflowed exponent.
bool fits_a_double(std::string_view digits, long exponent) {
  if (exponent < zero_bound_exponent || exponent > infinity_bound_exponent) return false;
  // Equal leading digits leave the number below the bound, which has more digits.
  if (exponent == zero_bound_exponent) return digits > zero_bound.substr(0, digits.size());
  if (exponent == infinity_bound_exponent) return digits <= infinity_bound.substr(0, digits.size());
  return true;
}

void check_number(const NumberToken& token) {
  const auto& text = token.text;
  if (text.size() > max_number_length) {
    throw cereal::Exception(format_error("The state file holds a number of %zu characters; the limit is %zu",
                                         text.size(), max_number_length));
  }
  // The significant digits, from the first nonzero digit to the last.
  const std::string digits = std::string(token.integer) + std::string(token.fraction);
  const auto first = digits.find_first_not_of('0');
  const auto last = digits.find_last_not_of('0');
  const std::string_view significant =
      first == std::string::npos ? std::string_view() : std::string_view(digits).substr(first, last - first + 1);
  if (rounds_past_64_bits(significant)) {
    throw cereal::Exception(format_error("The state file holds the number %.*s, whose digits exceed the 64-bit "
                                         "significand of the reader",
                                         static_cast<int>(text.size()), text.data()));
  }
  if (significant.empty()) {
    const long exponent = token.exponent - static_cast<long>(token.fraction.size());
    if (exponent < -max_zero_exponent || exponent > max_zero_exponent) {
      throw cereal::Exception(format_error("The state file holds the zero %.*s with a decimal exponent beyond %d",
                                           static_cast<int>(text.size()), text.data(), max_zero_exponent));
    }
    return;
  }
  const long exponent = static_cast<long>(token.integer.size()) - static_cast<long>(first) + token.exponent;
  if (!fits_a_double(significant, exponent)) {
    throw cereal::Exception(format_error("The state file holds the number %.*s, which lies outside the range of a "
                                         "double",
                                         static_cast<int>(text.size()), text.data()));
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
    } else if (c == '-' || is_digit(c)) {
      const NumberToken token = scan_number(text, i);
      check_number(token);
      i += token.text.size() - 1;
    }
  }
}

}  // namespace lumidrex::impl
