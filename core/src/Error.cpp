/*
 * Ties the project's numeric codes to std::error_code and builds the text that goes with a
 * failure. An Error pairs a code with an optional message; when that message is empty, the
 * category supplies a fixed text for the code.
 */
#include "lumidrex/core/Error.h"

#include <cstdarg>
#include <cstdio>

namespace lumidrex {

const char* ErrorCategory::name() const noexcept { return "Lumidrex"; }

std::string ErrorCategory::message(int value) const {
  switch (value) {
    case 0: return "OK";
    case 300: return "Not supported format";
    default: return "Unknown error";
  }
}

bool ErrorCategory::equivalent(const std::error_code& code, int condition) const noexcept {
  return code.value() == condition;
}

// std::error_code compares categories by address, so make_error_code has to hand out this one
// object.
const std::error_category& error_category() {
  static const ErrorCategory category;
  return category;
}

std::error_code make_error_code(ErrorCode code) {
  return {static_cast<int>(code), error_category()};
}

Error::Error() : code(make_error_code(ErrorCode::ok)) {}

Error::Error(std::error_code code_, std::string message) : code(code_), message_(std::move(message)) {}

Error::Error(ErrorCode code_, std::string message) : code(make_error_code(code_)), message_(std::move(message)) {}

std::string Error::message() const {
  if (!message_.empty()) return message_;
  return code.category().message(code.value());
}

std::string format_error(const char* format, ...) {
  // Longer text is cut to 1023 characters; the prefix is added outside that limit.
  char buffer[1024] = {};
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  buffer[sizeof buffer - 1] = '\0';
  return std::string("Lumidrex error: ") + buffer;
}

}  // namespace lumidrex
