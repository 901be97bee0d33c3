#pragma once
// Text helpers: UTF-8 and wide conversion, environment, Base64.

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace lumidrex {

// UTF-8 to wchar_t (UTF-32 on Linux). Empty when the input is not valid UTF-8.
std::wstring utf8_to_wide(const std::string& text);
// Same from a pointer and a length: null gives empty, length 0 means up to the NUL.
std::wstring utf8_to_wstring(const char* text, std::size_t length);
// wchar_t to UTF-8. Empty when a value is not a Unicode scalar.
std::string wide_to_utf8(const std::wstring& text);

// printf-style text from a va_list (args is consumed); a null format or a format error gives "".
std::string format_text(const char* format, va_list args);
// The text with CR and LF written as the two characters \r and \n, so that it stays one line.
std::string escape_line_breaks(std::string_view text);

// Value of an environment variable; unset and empty both give "".
std::string get_env(const std::string& name);

// Base64 (RFC 4648) with CR LF after every line_length / 4 groups (every group when
// line_length < 4), and after the last group when the input length is a multiple of three.
// A line break is never written twice in a row.
std::string base64_encode(const std::string& bytes, std::size_t line_length);
// Skips every character outside the alphabet; a final group of n characters gives n - 1 bytes.
std::string base64_decode(const std::string& text);

}  // namespace lumidrex
