/*
 * Sends one JSON-RPC 2.0 request as an HTTPS POST and returns the parsed reply. The call builds
 * the envelope, turns it into text, logs a copy without its signature, then blocks on a new curl
 * handle until the transfer ends. Transfer failures come back as an Error, while text that cannot
 * be written or parsed as JSON throws.
 */
#include "lumidrex/updater/HttpRpc.h"

#include <curl/curl.h>

#include "lumidrex/core/Log.h"

namespace lumidrex::network {
namespace {

// A reply larger than this is refused rather than held in memory.
constexpr std::size_t kMaxReply = 64u << 20;

// libcurl treats a return value other than the number of bytes offered as a failure, so 0 stops
// the transfer with a write error. With 67,108,860 bytes held, a chunk of 4 still fits and one of
// 5 is refused.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
  auto& body = *static_cast<std::string*>(target);
  const auto bytes = size * count;
  if (body.size() + bytes > kMaxReply) return 0;
  body.append(data, bytes);
  return bytes;
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Gives one line without indentation. The strict handler throws on text that is not valid UTF-8
// instead of replacing it.
std::string serialise(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::strict); }

}  // namespace

json HttpRpc::envelope(const std::string& method, const json& params, std::uint32_t id) {
  return json{{"id", std::to_string(id)}, {"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}

expected<json> HttpRpc::call(const std::string& method, const json& params, std::uint32_t id,
                             std::int64_t timeout) const {
  const auto message = envelope(method, params, id);
  const auto body = serialise(message);
  auto logged = message;
  // Works on the copy, since body already holds the signed message that is sent. Erasing by key
  // throws on an array, hence the check.
  if (logged["params"].is_object()) logged["params"].erase("signature");
  log_info("Sending message: %s", serialise(logged).c_str());

  const auto handle = make_curl_handle();
  if (!handle) return json();
  std::string reply;
  CURL* h = handle.get();
  if (auto e = set_https_options(h, {timeout, ca_file})) return unexpected(e);
  CURLcode code = curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // The first failing option sticks in code and skips the rest. curl_easy_setopt is variadic, so a
  // value must already have the exact type that its option reads.
  const auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(h, option, value);
  };
  set(CURLOPT_POSTFIELDS, body.c_str());
  set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  set(CURLOPT_WRITEFUNCTION, &collect);
  set(CURLOPT_WRITEDATA, &reply);
  set(CURLOPT_HEADERFUNCTION, &discard);
  // libcurl does not copy the posted text, so body, like reply, must stay alive and unchanged
  // until this returns.
  if (code == CURLE_OK) code = curl_easy_perform(h);
  if (code != CURLE_OK) return unexpected(Error(ErrorCode::failure, curl_easy_strerror(code)));
  return parse_reply_body(reply);
}

}  // namespace lumidrex::network
