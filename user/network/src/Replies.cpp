/*
 * Takes the result or the error out of a JSON-RPC reply and appends a query to the download
 * addresses in a result.
 */
#include "lumidrex/network/Replies.h"

#include "lumidrex/network/Https.h"

namespace lumidrex::network {

json parse_reply_body(const std::string& body) { return json::parse(body); }

expected<json> read_reply(const expected<json>& reply, const Error& own_error) {
  if (!reply) return reply;
  if (reply->is_object() && reply->contains("result")) return reply->at("result");
  if (reply->is_object() && reply->contains("error")) {
    const auto& error = reply->at("error");
    // An error without a code counts as 500; one without a message throws.
    const int code = error.contains("code") ? error.at("code").get<int>() : 500;
    return unexpected(Error(static_cast<ErrorCode>(code), error.at("message").get<std::string>()));
  }
  return unexpected(own_error);
}

json complete_download_addresses(json result, const std::string& query) {
  const auto complete = [&](json& element) {
    if (!element.is_object() || !element.contains("url")) return;
    auto& url = element.at("url");
    url = append_query(url.get<std::string>(), query);
  };
  if (result.is_array() || result.is_object()) {
    // Iterating an object visits its member values, so {"a": {"url": "u"}} is completed but a
    // "url" directly in the result is not.
    for (auto& element : result) complete(element);
  } else {
    complete(result);
  }
  return result;
}

}  // namespace lumidrex::network
