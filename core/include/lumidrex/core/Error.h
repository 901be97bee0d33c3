#pragma once
// Result convention of the whole system: Error values and expected<T, Error>.

#include <expected>
#include <string>
#include <system_error>

namespace lumidrex {

// Numeric codes in use. An Error made from a server reply may carry other codes.
enum class ErrorCode : int {
  ok = 0,
  not_supported_format = 300,
  failure = 400,
  forbidden = 403,
  internal_error = 500,
  http_error = 600,
  not_found = 602,
  memory_error = 603,
  invalid_data = 604,
  no_access = 605,
};

class ErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override;
  std::string message(int value) const override;
  // True when the code's value equals the condition, whatever the code's category.
  bool equivalent(const std::error_code& code, int condition) const noexcept override;
  using std::error_category::equivalent;
};

// The one process-wide category instance.
const std::error_category& error_category();

std::error_code make_error_code(ErrorCode code);

// Outcome of a fallible operation: code 0 with an empty text is success.
class Error {
 public:
  Error();  // success
  Error(std::error_code code, std::string message);
  Error(ErrorCode code, std::string message = {});

  std::error_code code;

  // The stored text when it is not empty, else the category's text for the code.
  std::string message() const;
  const std::string& stored_message() const { return message_; }

  int value() const { return code.value(); }
  // True when the operation failed.
  explicit operator bool() const { return code.value() != 0; }

 private:
  std::string message_;
};

// Success value.
inline Error ok() { return Error{}; }

template <class T, class E = Error>
using expected = std::expected<T, E>;
using std::unexpected;

// printf-style message: "Lumidrex error: " followed by at most 1023 bytes of the formatted text.
std::string format_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lumidrex

template <>
struct std::is_error_code_enum<lumidrex::ErrorCode> : std::true_type {};
