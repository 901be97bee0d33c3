/*
 * Checks the updater's functions that need no server: building and shortening addresses, decoding
 * JSON-RPC replies, reading benchmark records, and storing the deployment settings. A reply body
 * goes through parse_reply_body, which limits its nesting, and then through read_reply, which
 * gives either the result or the error the body holds. Members of a wrong type or range surface as
 * json::type_error, while absent members of a benchmark record come back as an Error with value
 * 604. The settings tests share one file, at deployment_settings_path(), and overwrite it step by
 * step, so their order matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "lumidrex/core/Files.h"
#include "lumidrex/testing/ContainerEnv.h"
#include "lumidrex/updater/Benchmark.h"
#include "lumidrex/updater/Https.h"
#include "lumidrex/updater/Replies.h"
#include "lumidrex/updater/Settings.h"

namespace lumidrex::network {
namespace {

TEST(Https, QueriesAndLoggedAddresses) {
  EXPECT_EQ(append_query("https://h/a.mlut", "cuid=c"), "https://h/a.mlut?cuid=c");
  EXPECT_EQ(append_query("https://h/a.mlut?v=2", "cuid=c"), "https://h/a.mlut?v=2&cuid=c");
  // The query has to go in front of the fragment: whatever follows "#" stays in the client and is
  // never sent to the server.
  EXPECT_EQ(append_query("https://h/a#top", "cuid=c"), "https://h/a?cuid=c#top");
  // The whole query is cut, so neither the cuid nor the signature of a signed address gets into a
  // log line.
  EXPECT_EQ(address_for_log("https://h/a.mlut?cuid=c&signature=s"), "https://h/a.mlut");
  EXPECT_EQ(address_for_log("https://h/a#x"), "https://h/a");
  // The scheme is compared without regard to case, and a scheme with no host after it does not
  // count as an address.
  EXPECT_TRUE(is_https_address("HTTPS://h/v1/api"));
  EXPECT_FALSE(is_https_address("http://h/v1/api"));
  EXPECT_FALSE(is_https_address("https://"));
}

// Only a url found directly in an element of the result gets the query. In the first case the
// element is the text "u" itself, which has no url member, so it stays unchanged.
TEST(Replies, ScalarAndObjectResultsAreCompleted) {
  EXPECT_EQ(complete_download_addresses({{"url", "u"}}, "q")["url"], "u");  // an object's members are the elements
  EXPECT_EQ(complete_download_addresses({{"a", {{"url", "u"}}}}, "q")["a"]["url"], "u?q");
  // Here the element's only member is x, and the url lies one level further down, out of reach of
  // the completion.
  EXPECT_EQ(complete_download_addresses(json::array({{{"x", {{"url", "deep"}}}}}), "q")[0]["x"]["url"], "deep");
  // A url that is not text, and an error code that is not a number, throw instead of being
  // skipped.
  EXPECT_THROW(complete_download_addresses(json::array({{{"url", 5}}}), "q"), json::type_error);
  EXPECT_THROW(read_reply(json{{"error", {{"code", "x"}, {"message", "m"}}}}, Error()), json::type_error);
}

TEST(Replies, BodiesNestedDeeperThan64LevelsAreRefusedBeforeParsing) {
  // The enclosing object counts as the first level, so nested(64) puts 63 arrays around inner and
  // is the deepest body accepted; nested(65) is one too deep.
  const auto nested = [](std::size_t levels, const std::string& inner = "1") {
    return R"({"jsonrpc":"2.0","id":1,"result":)" + std::string(levels - 1, '[') + inner +
           std::string(levels - 1, ']') + "}";
  };
  // Reproducer: a body of 100000 levels overflowed the stack once its result was copied.
  EXPECT_THROW(parse_reply_body(std::string(100000, '[') + std::string(100000, ']')), json::parse_error);
  EXPECT_THROW(parse_reply_body(nested(65)), json::parse_error);
  // Malformed text throws the same exception type, so the message is checked to show that the
  // depth limit was the cause.
  try {
    parse_reply_body(nested(65));
  } catch (const json::parse_error& e) {
    EXPECT_NE(std::string(e.what()).find("nesting deeper than 64 levels"), std::string::npos) << e.what();
  }
  const auto body = parse_reply_body(nested(64));
  const auto result = read_reply(body, Error());
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->dump(), std::string(63, '[') + "1" + std::string(63, ']'));
  // Brackets inside texts, escaped quotes included, are not levels.
  const auto text = parse_reply_body(R"({"result":"\")" + std::string(200, '[') + "\"}");
  // The escaped quote decodes to one character and the 200 brackets follow it, which makes 201.
  // Taking that quote for the end of the text would count the brackets as levels.
  EXPECT_EQ(text["result"].get<std::string>().size(), 201u);
}

// The JSON library keeps 2147483648 as unsigned, -2147483649 as signed and 1e300 as floating
// point, so the range check has to hold for all three kinds of number.
TEST(Replies, ErrorCodesOutsideTheIntRangeAreRefused) {
  const auto reply = [](const std::string& code) {
    return parse_reply_body(R"({"error":{"code":)" + code + R"(,"message":"m"}})");
  };
  // Reproducers: codes that the conversion to int could not hold.
  for (const std::string code : {"2147483648", "-2147483649", "1e300", "-1.7e308", "-1.8e19", "18446744073709551615"}) {
    EXPECT_THROW(read_reply(reply(code), Error()), json::type_error) << code;
  }
  // Both ends of the int range are still accepted, and a fraction is cut off, not rounded: 604.9
  // gives 604.
  const struct {
    const char* code;
    int value;
  } read[] = {{"604", 604}, {"604.9", 604}, {"2147483647", 2147483647}, {"-2147483648", -2147483648}, {"-32600", -32600}};
  for (const auto& c : read) {
    const auto result = read_reply(reply(c.code), Error());
    ASSERT_FALSE(result.has_value()) << c.code;
    EXPECT_EQ(result.error().value(), c.value) << c.code;
    EXPECT_EQ(result.error().message(), "m");
  }
}

// A count must fit an int and a duration an unsigned 64-bit number. 18446744073709551616 is 2^64,
// one more than the largest duration.
TEST(BenchmarkReaders, NumbersOutsideTheMembersRangeAreRefused) {
  const auto measurement = [](const std::string& count, const std::string& duration) {
    return json::parse(R"({"count":)" + count + R"(,"duration":)" + duration + "}");
  };
  // Reproducers: numbers that the conversion to the members' types could not hold.
  const struct {
    const char* count;
    const char* duration;
  } refused[] = {{"1", "1e30"}, {"1", "-1"}, {"1", "18446744073709551616"}, {"2147483648", "1"}, {"-1e10", "1"}, {"1", "1.7e308"}};
  for (const auto& c : refused) {
    // The record starts as 5 and 6 to expose a partial write: with count 1 and duration 1e30 the
    // count alone is valid, yet it must stay 5.
    benchmark::Measurement m{5, 6};
    EXPECT_THROW(benchmark::read_json(measurement(c.count, c.duration), m), json::type_error) << c.count << " " << c.duration;
    EXPECT_EQ(m.count, 5);
    EXPECT_EQ(m.duration, 6u);
  }
  benchmark::Measurement m;
  // A false Error means success; both values sit exactly on the limits of their types.
  EXPECT_FALSE(benchmark::read_json(measurement("-2147483648", "18446744073709551615"), m));
  EXPECT_EQ(m.count, -2147483648);
  EXPECT_EQ(m.duration, 18446744073709551615u);

  benchmark::Resolution r;
  // 1.9e19 is above the largest unsigned 64-bit number, about 1.845e19, and a negative height has
  // no unsigned value.
  EXPECT_THROW(benchmark::read_json(json::parse(R"({"id":"r","name":"n","width":1.9e19,"height":1})"), r), json::type_error);
  EXPECT_THROW(benchmark::read_json(json::parse(R"({"id":"r","name":"n","width":1,"height":-3})"), r), json::type_error);
  EXPECT_FALSE(benchmark::read_json(json::parse(R"({"id":"r","name":"n","width":3840.5,"height":2160})"), r));
  EXPECT_EQ(r.width, 3840u);
  EXPECT_EQ(r.height, 2160u);
}

TEST(BenchmarkReaders, MissingMembersGiveTheirErrorAndLeaveTheRecord) {
  benchmark::Resolution resolution{"kept", "kept", 1, 2};
  // Only height is absent. The members that are present must not be copied either, or the record
  // would mix old and new values.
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

  // is_published starts as true so that a reset to false by the failed read would show.
  benchmark::Hardware hardware{"kept", "n", true, {}};
  e = benchmark::read_json(json{{"id", "h"}, {"name", "n"}}, hardware);
  EXPECT_EQ(e.value(), 604);
  EXPECT_EQ(e.message(), "Hardware json format error");
  EXPECT_EQ(hardware.id, "kept");
  EXPECT_TRUE(hardware.is_published);

  EXPECT_FALSE(benchmark::read_json(json{{"count", 2}, {"duration", 9.9}}, measurement));
  EXPECT_EQ(measurement.count, 2);
  EXPECT_EQ(measurement.duration, 9u);
  // A member that is present with the wrong type throws; the 604 Error is for absent members.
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
  // The mask drops the file type bits and keeps the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(read_file(path).value().find("client-key-text"), std::string::npos);
  const auto back = read_deployment_settings();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->client_key, "client-key-text");
  EXPECT_EQ(back->api_url, settings.api_url);
  EXPECT_EQ(back->client_name, settings.client_name);

  // A clear key from an installer is read and replaced by the protected form.
  ASSERT_FALSE(write_file_atomically(path, R"({"api_url": "https://p/v1/api", "client_key": "clear-key"})", 0644));
  // Reading has a side effect here: it returns the clear key and also rewrites the file, so the
  // key's text is gone and mode 0644 becomes 0600. The second read then has to recover the same
  // key from the protected form.
  EXPECT_EQ(read_deployment_settings().value().client_key, "clear-key");
  EXPECT_EQ(read_file(path).value().find("clear-key"), std::string::npos);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(read_deployment_settings().value().client_key, "clear-key");

  // An api_url without HTTPS is refused on both paths, when written and when found in a file.
  EXPECT_EQ(write_deployment_settings({"http://p/v1/api", "k", "n"}).value(), 604);
  ASSERT_FALSE(write_file_atomically(path, R"({"api_url": "http://p/v1/api"})", 0600));
  EXPECT_EQ(read_deployment_settings().error().value(), 604);
}

TEST_F(DeploymentSettingsTest, OpenSiteAddressIsAnHttpsSettingWithADefault) {
  const std::string fallback = "https://www.lumidrex.com/";
  EXPECT_EQ(read_open_site_url(), fallback);  // no file

  DeploymentSettings settings{"https://profiles.example/v1/api", "key", "name"};
  // The default comes with the struct itself, so settings built without this member already hold
  // it.
  EXPECT_EQ(settings.open_site_url, fallback);
  settings.open_site_url = "https://site.example/profiles";
  ASSERT_FALSE(write_deployment_settings(settings));
  EXPECT_EQ(read_open_site_url(), "https://site.example/profiles");
  EXPECT_EQ(read_deployment_settings().value().open_site_url, "https://site.example/profiles");

  settings.open_site_url = "http://site.example/";
  EXPECT_EQ(write_deployment_settings(settings).value(), 604);

  // Anything but an HTTPS text gives the default and never spoils the rest of the file.
  const auto path = deployment_settings_path();
  // The values are inserted as raw JSON: the first two keep their quotes and are texts, while 7
  // and null are not.
  for (const char* value : {R"("http://site.example/")", R"("file:///etc/passwd")", "7", "null"}) {
    const auto text = std::string(R"({"api_url": "https://p/v1/api", "open_site_url": )") + value + "}";
    ASSERT_FALSE(write_file_atomically(path, text, 0600));
    EXPECT_EQ(read_open_site_url(), fallback) << value;
    const auto read = read_deployment_settings();
    ASSERT_TRUE(read) << value;
    EXPECT_EQ(read->open_site_url, fallback) << value;
  }
  // Even a file that does not parse gives the default address, not an error.
  ASSERT_FALSE(write_file_atomically(path, "not json", 0600));
  EXPECT_EQ(read_open_site_url(), fallback);
}

}  // namespace
}  // namespace lumidrex::network
