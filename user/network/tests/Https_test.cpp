/*
 * Checks the client's helpers for addresses, server replies, benchmark records and deployment
 * settings. The first three tests work on values in memory. The settings tests use a file below
 * the fixture's own configuration folder, write it both through the settings functions and
 * directly, and then look at its mode, its raw text and what is read back. An Error converts to
 * true when something failed, so EXPECT_FALSE around a call means success.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "lumidrex/core/Files.h"
#include "lumidrex/network/Benchmark.h"
#include "lumidrex/network/Https.h"
#include "lumidrex/network/Replies.h"
#include "lumidrex/network/Settings.h"
#include "lumidrex/testing/ContainerEnv.h"

namespace lumidrex::network {
namespace {

TEST(Https, QueriesAndLoggedAddresses) {
  EXPECT_EQ(append_query("https://h/a.mlut", "cuid=c"), "https://h/a.mlut?cuid=c");
  EXPECT_EQ(append_query("https://h/a.mlut?v=2", "cuid=c"), "https://h/a.mlut?v=2&cuid=c");
  // The query must come before the fragment, because whatever follows "#" is not sent to the
  // server.
  EXPECT_EQ(append_query("https://h/a#top", "cuid=c"), "https://h/a?cuid=c#top");
  // The whole query is dropped, so a signature in it does not reach the log.
  EXPECT_EQ(address_for_log("https://h/a.mlut?cuid=c&signature=s"), "https://h/a.mlut");
  EXPECT_EQ(address_for_log("https://h/a#x"), "https://h/a");
  EXPECT_TRUE(is_https_address("HTTPS://h/v1/api"));
  EXPECT_FALSE(is_https_address("http://h/v1/api"));
  // The scheme alone is not enough; without a host the address is refused.
  EXPECT_FALSE(is_https_address("https://"));
}

TEST(Replies, ScalarAndObjectResultsAreCompleted) {
  EXPECT_EQ(complete_download_addresses({{"url", "u"}}, "q")["url"], "u");  // an object's members are the elements
  EXPECT_EQ(complete_download_addresses({{"a", {{"url", "u"}}}}, "q")["a"]["url"], "u?q");
  // Completion goes one level deep: the array's element has no "url" of its own, and the one below
  // "x" stays as it was.
  EXPECT_EQ(complete_download_addresses(json::array({{{"x", {{"url", "deep"}}}}}), "q")[0]["x"]["url"], "deep");
  // Values of the wrong type are not turned into an Error but leave as a JSON exception, which
  // callers have to expect.
  EXPECT_THROW(complete_download_addresses(json::array({{{"url", 5}}}), "q"), json::type_error);
  EXPECT_THROW(read_reply(json{{"error", {{"code", "x"}, {"message", "m"}}}}, Error()), json::type_error);
}

TEST(BenchmarkReaders, MissingMembersGiveTheirErrorAndLeaveTheRecord) {
  // The reply below has everything but the height. The id must stay "kept" although a new one was
  // present, so a reader may assign nothing until all members are found.
  benchmark::Resolution resolution{"kept", "kept", 1, 2};
  auto e = benchmark::read_json(json{{"id", "r"}, {"name", "n"}, {"width", 3}}, resolution);
  EXPECT_EQ(e.value(), 604);
  EXPECT_EQ(e.message(), "Resolution json format error");
  EXPECT_EQ(resolution.id, "kept");
  EXPECT_EQ(resolution.height, 2u);

  benchmark::Measurement measurement{5, 6};
  e = benchmark::read_json(json{{"count", 1}}, measurement);
  EXPECT_EQ(e.value(), 604);
  EXPECT_EQ(e.message(), "Measurement json format error");
  EXPECT_EQ(measurement.count, 5);

  benchmark::Hardware hardware{"kept", "n", true, {}};
  e = benchmark::read_json(json{{"id", "h"}, {"name", "n"}}, hardware);
  EXPECT_EQ(e.value(), 604);
  EXPECT_EQ(e.message(), "Hardware json format error");
  EXPECT_EQ(hardware.id, "kept");
  EXPECT_TRUE(hardware.is_published);

  // A fractional duration is cut, not rounded: 9.9 becomes 9.
  EXPECT_FALSE(benchmark::read_json(json{{"count", 2}, {"duration", 9.9}}, measurement));
  EXPECT_EQ(measurement.count, 2);
  EXPECT_EQ(measurement.duration, 9u);
  // A missing member gives error 604, while a member of the wrong type throws.
  EXPECT_THROW(benchmark::read_json(json{{"count", "2"}, {"duration", 1}}, measurement), json::type_error);
}

using DeploymentSettingsTest = test::ContainerTest;

TEST_F(DeploymentSettingsTest, KeyIsStoredProtectedInAPrivateFile) {
  const DeploymentSettings settings{"https://profiles.example/v1/api", "client-key-text", "Lumidrex Film Ofx"};
  ASSERT_FALSE(write_deployment_settings(settings));
  const auto path = deployment_settings_path();
  EXPECT_EQ(path, root / "config" / "lumidrex" / "profile-server.json");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask leaves only the permission bits of the mode, without the file type.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The raw text is searched, since reading through the settings functions would give the clear
  // key back.
  EXPECT_EQ(read_file(path).value().find("client-key-text"), std::string::npos);
  const auto back = read_deployment_settings();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->client_key, "client-key-text");
  EXPECT_EQ(back->api_url, settings.api_url);
  EXPECT_EQ(back->client_name, settings.client_name);

  // A clear key from an installer is read and replaced by the protected form.
  ASSERT_FALSE(write_file_atomically(path, R"({"api_url": "https://p/v1/api", "client_key": "clear-key"})", 0644));
  // The file was written with mode 0644 and a clear key, so the checks after this read show that
  // reading alone rewrites it protected and with mode 0600.
  EXPECT_EQ(read_deployment_settings().value().client_key, "clear-key");
  EXPECT_EQ(read_file(path).value().find("clear-key"), std::string::npos);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The second read has only the protected form to work from, which shows that the replacement can
  // be decoded.
  EXPECT_EQ(read_deployment_settings().value().client_key, "clear-key");

  EXPECT_EQ(write_deployment_settings({"http://p/v1/api", "k", "n"}).value(), 604);
  // Written directly, because write_deployment_settings refuses this address; the reader has to
  // refuse it by itself.
  ASSERT_FALSE(write_file_atomically(path, R"({"api_url": "http://p/v1/api"})", 0600));
  EXPECT_EQ(read_deployment_settings().error().value(), 604);
}

TEST_F(DeploymentSettingsTest, OpenSiteAddressIsAnHttpsSettingWithADefault) {
  const std::string fallback = "https://www.lumidrex.com/";
  EXPECT_EQ(read_open_site_url(), fallback);  // no file

  DeploymentSettings settings{"https://profiles.example/v1/api", "key", "name"};
  EXPECT_EQ(settings.open_site_url, fallback);
  settings.open_site_url = "https://site.example/profiles";
  ASSERT_FALSE(write_deployment_settings(settings));
  EXPECT_EQ(read_open_site_url(), "https://site.example/profiles");
  EXPECT_EQ(read_deployment_settings().value().open_site_url, "https://site.example/profiles");

  settings.open_site_url = "http://site.example/";
  EXPECT_EQ(write_deployment_settings(settings).value(), 604);

  // Anything but an HTTPS text gives the default and never spoils the rest of the file.
  const auto path = deployment_settings_path();
  for (const char* value : {R"("http://site.example/")", R"("file:///etc/passwd")", "7", "null"}) {
    // The api_url beside each bad value is valid, so reading the settings as a whole must still
    // succeed.
    const auto text = std::string(R"({"api_url": "https://p/v1/api", "open_site_url": )") + value + "}";
    ASSERT_FALSE(write_file_atomically(path, text, 0600));
    EXPECT_EQ(read_open_site_url(), fallback) << value;
    const auto read = read_deployment_settings();
    ASSERT_TRUE(read) << value;
    EXPECT_EQ(read->open_site_url, fallback) << value;
  }
  ASSERT_FALSE(write_file_atomically(path, "not json", 0600));
  EXPECT_EQ(read_open_site_url(), fallback);
}

}  // namespace
}  // namespace lumidrex::network
