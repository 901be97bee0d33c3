/*
 * Turns a reply body into a result or an Error, and adds a query to the download URLs inside a
 * result. Nesting is checked on the raw text before parsing; the parsed envelope is then unwrapped
 * by read_reply.
 */
#include "lumidrex/updater/Replies.h"

#include <string_view>

#include "lumidrex/catalogue/JsonRead.h"
#include "lumidrex/updater/Https.h"

namespace lumidrex::network {
namespace {

// Copies and comparisons of a JSON value recurse into it, so a body nested deeper than this
// is refused before it is parsed. Replies need 4 levels.
void check_nesting(std::string_view body) {
  // Brackets inside strings do not count: {"a":"[["} has depth 1. The escape flag keeps \" from
  // ending a string. A stray closing bracket at depth 0 is ignored, as the unsigned count would
  // wrap; the parser reports it afterwards.
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_reply_nesting) {
        // Has the parser's own exception type, so one handler covers both refusals.
        throw json::parse_error::create(
            101, i + 1,
            "syntax error while parsing value: nesting deeper than " + std::to_string(max_reply_nesting) + " levels",
            nullptr);
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
}

}  // namespace

json parse_reply_body(const std::string& body) {
  check_nesting(body);
  return json::parse(body);
}

// A failed reply passes through unchanged. A result wins over an error, and a null result still
// counts as one. An error without a code gets 500, and one without a text message throws. A reply
// with neither member gives own_error.
expected<json> read_reply(const expected<json>& reply, const Error& own_error) {
  if (!reply) return reply;
  if (reply->is_object() && reply->contains("result")) return reply->at("result");
  if (reply->is_object() && reply->contains("error")) {
    const auto& error = reply->at("error");
    const int code = error.contains("code") ? impl::number_of<int>(error.at("code")) : 500;
    return unexpected(Error(static_cast<ErrorCode>(code), error.at("message").get<std::string>()));
  }
  return unexpected(own_error);
}

// Looks one level down, at array elements or at the values of an object's members. With "t=2",
// [{"url":"/a?x=1"}] becomes [{"url":"/a?x=1&t=2"}]. Elements without a url stay as they are; a
// url that is not text throws.
json complete_download_addresses(json result, const std::string& query) {
  const auto complete = [&](json& element) {
    if (!element.is_object() || !element.contains("url")) return;
    auto& url = element.at("url");
    url = append_query(url.get<std::string>(), query);
  };
  if (result.is_array() || result.is_object()) {
    for (auto& element : result) complete(element);
  } else {
    complete(result);
  }
  return result;
}

}  // namespace lumidrex::network
