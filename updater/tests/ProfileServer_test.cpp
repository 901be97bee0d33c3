// The loopback server that the client, fetcher and StockSync tests share: its download routes.
#include <gtest/gtest.h>
#include <curl/curl.h>

#include <fstream>

#include "lumidrex/testing/ProfileServer.h"
#include "lumidrex/updater/Https.h"

namespace lumidrex::network {
namespace {

// Keeps libcurl's result apart from the HTTP status, since a transfer can break off after a good
// status has arrived.
struct Download {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
};

Download get(const std::string& url, const std::string& ca_file) {
  Download d;
  auto handle = make_curl_handle();
  EXPECT_FALSE(set_https_options(handle.get(), {10, ca_file}));
  curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
  // May be called several times for one body, so each chunk is appended with its explicit length;
  // the data is not null-terminated.
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
  });
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &d.body);
  d.code = curl_easy_perform(handle.get());
  // If no response was received, the status is 0.
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &d.status);
  return d;
}

TEST(ProfileServer, DownloadRoutes) {
  // Shortens the wait of the /slow/ route to keep the test quick.
  test::ProfileServer server(nlohmann::json{{"slow_seconds", 0.4}});
  std::filesystem::create_directories(server.files_dir() / "LUTs");
  std::ofstream(server.files_dir() / "LUTs" / "a.mlut") << "0123456789abcdef";

  auto d = get(server.url("/files/LUTs/a.mlut", true), server.ca_file());  // the certificate names localhost too
  EXPECT_EQ(d.status, 200);
  EXPECT_EQ(d.body, "0123456789abcdef");
  d = get(server.url("/slow/LUTs/a.mlut"), server.ca_file());
  EXPECT_EQ(d.body, "0123456789abcdef");
  d = get(server.url("/truncated/LUTs/a.mlut"), server.ca_file());
  // The route sends 8 of the 16 bytes and ends. libcurl reports the shortfall, yet the bytes
  // received remain in the body.
  EXPECT_EQ(d.code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(d.body, "01234567");
  EXPECT_EQ(get(server.url("/files/LUTs/none.mlut"), server.ca_file()).status, 404);
  // A percent-encoded ".." must not lead out of the served directory.
  EXPECT_EQ(get(server.url("/files/%2E%2E/config.json"), server.ca_file()).status, 404);
  EXPECT_EQ(get(server.url("/status/503"), server.ca_file()).status, 503);

  const auto records = server.requests();
  // One record for each get above, in order, so index 3 is the request for the absent file.
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0]["path"], "/files/LUTs/a.mlut");
  EXPECT_EQ(records[0]["verified"], nullptr);  // no signed query
  EXPECT_EQ(records[3]["status"], 404);
}

}  // namespace
}  // namespace lumidrex::network
