#pragma once
// libcurl transfers restricted to HTTPS, shared by every transfer of the profile-server client
// and the downloads: verified peers, no redirects to other schemes, no signals, addresses
// logged without their query.

#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/core/Error.h"

typedef void CURL;

namespace lumidrex::network {

struct CurlDeleter {
  void operator()(CURL* handle) const;
};
// An easy handle that is released on every path.
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// A new easy handle (libcurl initialised once per process); empty when none can be had.
CurlHandle make_curl_handle();

struct HttpsOptions {
  std::int64_t timeout = 60;  // seconds for the whole transfer; 0: none
  // Tests only: a PEM file of roots trusted in place of the system's.
  std::string ca_file;
  // Keep the connection for the handle's next transfer.
  bool reuse_connections = false;
  std::int64_t connect_timeout = 0;  // seconds to connect; 0: libcurl's default
  // A transfer slower than low_speed_limit bytes per second for low_speed_time seconds
  // fails; 0: no limit.
  std::int64_t low_speed_limit = 0;
  std::int64_t low_speed_time = 0;
};

// Sets HTTPS-only protocols (CURLOPT_PROTOCOLS_STR and the redirect protocols), TLS peer and
// host verification, no-signal mode, connection reuse, the time limits and the CA file.
// 400 with libcurl's text when an option is refused.
Error set_https_options(CURL* handle, const HttpsOptions& options);

// An address as it may be logged or shown: without its query and fragment.
std::string address_for_log(const std::string& url);
// url with a query part appended: after "&" when url already has a query, else after "?".
std::string append_query(const std::string& url, const std::string& query);

}  // namespace lumidrex::network
