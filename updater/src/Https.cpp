/*
 * Prepares curl handles that speak nothing but HTTPS with certificate checks, and edits URLs as
 * plain text. A caller first takes a handle, tests it for null, applies the shared options and
 * then adds its own.
 */
#include "lumidrex/updater/Https.h"

#include <curl/curl.h>

#include <mutex>

namespace lumidrex::network {

void CurlDeleter::operator()(CURL* handle) const { curl_easy_cleanup(handle); }

// Global set-up runs once even when several threads arrive together. Its result is kept, so after
// a failure every later call returns an empty handle without trying again.
CurlHandle make_curl_handle() {
  static std::once_flag once;
  static CURLcode global = CURLE_OK;
  std::call_once(once, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global != CURLE_OK) return CurlHandle();
  return CurlHandle(curl_easy_init());
}

// Stops at the first option that libcurl refuses and reports that one. Redirects are not followed,
// so a redirect reply reaches the caller as it is. NOSIGNAL keeps timeouts from raising signals,
// which matters in a program with threads. Times are in seconds, and a timeout of 0 means no limit
// on the transfer.
Error set_https_options(CURL* handle, const HttpsOptions& options) {
  CURLcode code = CURLE_OK;
  const auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(handle, option, value);
  };
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FORBID_REUSE, options.reuse_connections ? 0L : 1L);
  set(CURLOPT_FRESH_CONNECT, options.reuse_connections ? 0L : 1L);
  set(CURLOPT_TIMEOUT, static_cast<long>(options.timeout));
  set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout));
  set(CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options.low_speed_limit));
  set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.low_speed_time));
  // With an empty path libcurl keeps its default certificate store.
  if (!options.ca_file.empty()) set(CURLOPT_CAINFO, options.ca_file.c_str());
  if (code != CURLE_OK) return Error(ErrorCode::failure, curl_easy_strerror(code));
  return ok();
}

// Cuts at the first '?' or '#', so "/f?key=1" gives "/f"; with neither, the whole text is kept.
std::string address_for_log(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

// The query must come before the fragment: "/f?a=1#x" with "b=2" becomes "/f?a=1&b=2#x". A '?'
// inside the fragment does not count, as base ends before it. The query is inserted without
// escaping.
std::string append_query(const std::string& url, const std::string& query) {
  const auto fragment = url.find('#');
  const auto base = url.substr(0, fragment);
  const auto tail = fragment == std::string::npos ? std::string() : url.substr(fragment);
  return base + (base.find('?') == std::string::npos ? "?" : "&") + query + tail;
}

}  // namespace lumidrex::network
