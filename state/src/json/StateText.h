#pragma once
// Limits of a state text, checked before the text is parsed.

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace lumidrex::impl {

// A real state file is about 22 KB.
inline constexpr std::size_t max_state_text_size = 16 * 1024 * 1024;
// Deepest nesting of objects and arrays; a real state file needs 6.
inline constexpr int max_state_nesting = 128;
// The writer's longest number has 25 characters ("-0.0000012345678901234567").
inline constexpr std::size_t max_number_length = 32;
// A zero whose decimal exponent, less its fraction digits, lies beyond this.
inline constexpr int max_zero_exponent = 22;

// The whole stream; throws cereal::Exception when it holds more than max_state_text_size bytes.
std::string read_state_text(std::istream& in);

// Throws cereal::Exception, with a text that names the limit, for a text that nests deeper
// than max_state_nesting, or holds a number token longer than max_number_length, a zero
// mantissa with a larger exponent, significant digits that begin with 2^64 - 1
// (18446744073709551615) and go on with a digit of 5 or more, or a nonzero number that a double
// cannot hold (it would read as zero or infinity): the parser recurses per level, and its
// number reading goes wrong on such tokens (it reads past its tables, loads a zero as another
// number, rounds the 64-bit significand over to 0, or builds a double from an overflowed
// exponent).
void check_state_text(std::string_view text);

}  // namespace lumidrex::impl
