/*
 * Runs the client's list, user-info and benchmark calls against a loopback HTTPS server and checks
 * both ends of each exchange. A test first chooses replies with set_config, logs in so that there
 * is a token to sign with, then makes a call whose future is unwrapped by resolved, rejection or
 * finish. What was sent is read back from the server's records, so an expected signature comes
 * from the request itself and is not computed here. The order matters: a reply must be configured
 * before the call that is to receive it.
 */
#include <gtest/gtest.h>
#include <curl/curl.h>

#include "ClientSupport.h"
#include "lumidrex/updater/Https.h"

namespace lumidrex::network {
namespace {

using test::finish;
using test::rejection;
using test::resolved;
using ClientLists = test::ClientTest;

// The full set of fields matters to the film reader: an element holding just an "id" makes it
// throw json::out_of_range, as RepliesAndTheirErrors shows.
json film(const std::string& id, const std::string& url) {
  return {{"id", id},        {"author", "a"},   {"caption", "c"},     {"maintainer", "m"},
          {"revision", 3},   {"url", url},      {"file_size", 10},    {"datetime", 1700000000}};
}

// Status of a GET through the client's HTTPS settings.
long download_status(const std::string& url, const std::string& ca_file) {
  auto handle = make_curl_handle();
  // The returned value is an error that converts to false on success, hence EXPECT_FALSE.
  EXPECT_FALSE(set_https_options(handle.get(), {10, ca_file}));
  curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
  // The unary plus turns the lambda into a plain function pointer, which a variadic function such
  // as curl_easy_setopt needs. Returning s * n reports the whole chunk as consumed; a smaller
  // count would make libcurl abort the transfer. The body itself is dropped.
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
  // -1 stands for a transfer that failed, and cannot be confused with an HTTP status.
  if (curl_easy_perform(handle.get()) != CURLE_OK) return -1;
  // libcurl writes the response code through a long pointer, so a narrower type would not do here.
  long status = 0;
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// Completing an address depends on whether it already has a query: "film.mlut" gains
// "?cuid=...&signature=...", while "film.mlut?v=2" keeps its query and gains
// "&cuid=...&signature=...".
TEST_F(ClientLists, DownloadAddressesCarryTheSignedQuery) {
  const auto base = server.url("/files/film.mlut");
  server.set_config({{"results",
                      {{"get-film-profile-list", {film("f1", base), film("f2", base + "?v=2")}},
                       {"get-camera-profile-list", {{{"id", "c1"}, {"url", base}}, {{"id", "c2"}}}}}}});
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the download below asks for it.
  std::ofstream(server.files_dir() / "film.mlut") << "profile";
  auto client = make_client();
  resolved(client->login(false));
  const auto films = resolved(client->get_film_profile_list());
  ASSERT_EQ(films.size(), 2u);
  // Taken from the recorded list request, so the comparisons below prove that the addresses carry
  // the very signature that was sent.
  const auto signature = server.rpc_requests("get-film-profile-list").at(0)["params"]["signature"].get<std::string>();
  const auto query = "cuid=" + client->get_cuid() + "&signature=" + signature;
  EXPECT_EQ(films[0].url, base + "?" + query);
  EXPECT_EQ(films[1].url, base + "?v=2&" + query);
  EXPECT_EQ(films[0].id, "f1");
  EXPECT_EQ(films[0].revision, 3);

  // The completed address downloads, and the server accepts its signature.
  EXPECT_EQ(download_status(films[1].url, server.ca_file()), 200);
  // The newest record is the download only until the next call, so it has to be read before the
  // camera list is requested.
  const auto get = server.requests().back();
  EXPECT_EQ(get["kind"], "get");
  EXPECT_EQ(get["query"]["v"], "2");
  EXPECT_EQ(get["verified"], true);

  // Elements without "url" stay as they are; the same login signs alike.
  const auto cameras = resolved(client->get_camera_profile_list());
  ASSERT_EQ(cameras.size(), 2u);
  // Equal to the film query although the method differs, so the method name does not enter the
  // signature.
  EXPECT_EQ(cameras[0].url, base + "?" + query);
  EXPECT_EQ(cameras[1].url, "");
  EXPECT_EQ(server.rpc_requests("get-camera-profile-list").at(0)["params"]["all"], true);
}

TEST_F(ClientLists, RepliesAndTheirErrors) {
  auto client = make_client();
  resolved(client->login(false));
  struct Case {
    json reply;
    int code;  // 0: resolves
    std::string message;
  };
  // A "result" member decides first: it resolves even when it is null or stands beside an "error".
  // Without it, an "error" supplies the message and its code, or 500 if it has none. A reply with
  // neither gives 400 and the call's own text.
  const Case cases[] = {
      {json::parse(R"({"result": null})"), 0, ""},
      {json::parse(R"({"result": [], "error": {"message": "ignored"}})"), 0, ""},
      {json::parse(R"({"error": {"message": "no code"}})"), 500, "no code"},
      {json::parse(R"({"error": {"code": -32601, "message": "Method not found"}})"), -32601, "Method not found"},
      {json::object(), 400, "Getting profile list error..."},
      {json::array(), 400, "Getting profile list error..."},
  };
  for (const auto& c : cases) {
    server.set_config(test::replies("get-print-profile-list", {test::reply(c.reply, 500)}));
    auto future = client->get_print_profile_list();
    if (c.code == 0) {
      EXPECT_TRUE(resolved(future).empty()) << c.reply.dump();
    } else {
      // Unlike finish, which lets the stored exception out, rejection hands back the error so that
      // its code and text can be compared.
      const auto e = rejection(future);
      EXPECT_EQ(e.value(), c.code) << c.reply.dump();
      EXPECT_EQ(e.message(), c.message);
    }
  }
  // A reader's exception rejects the future with that exception.
  server.set_config(test::replies("get-film-profile-list", {test::reply(json::parse(R"({"result": [{"id": "x"}]})"))}));
  EXPECT_THROW(finish(client->get_film_profile_list()), json::out_of_range);
  server.set_config(test::replies("get-film-profile-list", {test::raw_reply("<html/>")}));
  EXPECT_THROW(finish(client->get_film_profile_list()), json::parse_error);
  server.set_config(test::replies("set-user-info", {test::reply(json::object())}));
  // The same empty object that fails a list call with "Getting profile list error..." gets this
  // call's own text, again under code 400.
  const auto e = rejection(client->set_user_info());
  EXPECT_EQ(e.value(), 400);
  EXPECT_EQ(e.message(), "Sending user info error...");
}

// The server cannot verify a request sent under another cuid, so this test does not ask it to.
class CallerParams : public test::ClientTest {
 protected:
  // Naming ContainerTest bypasses ClientTest::TearDown, where the verification mentioned above
  // would otherwise be demanded.
  void TearDown() override { test::ContainerTest::TearDown(); }
};

// Caller params are laid over the request's own, so "cuid" can be replaced in what is sent. The
// signature and the completed address still use the container's cuid.
TEST_F(CallerParams, ReplaceTheSentCuidButNotTheOneSignedOrAppended) {
  // A reply of its own: the server answers even what it cannot verify.
  server.set_config(test::replies("get-film-profile-list",
                                  {test::reply({{"result", json::array({film("f1", "https://h/a.mlut")})}})}));
  auto container = std::make_shared<impl::ClientContainer>(server.url(), "container", "", "n", 10);
  container->set_client_key(test::client_key_text());
  container->ca_file = server.ca_file();
  // The temporary Client shares the container, so the token obtained by this login serves the
  // direct get_request calls after that Client is gone.
  resolved(std::make_shared<Client>(container)->login(false));
  const auto result = container->get_request("get-film-profile-list", {{"all", true}, {"cuid", "someone-else"}});
  ASSERT_TRUE(result) << result.error().message();
  const auto sent = server.rpc_requests("get-film-profile-list").at(0)["params"];
  EXPECT_EQ(sent["cuid"], "someone-else");
  EXPECT_EQ(sent["all"], true);
  const auto signature = sent["signature"].get<std::string>();
  EXPECT_EQ(result->at(0)["url"], "https://h/a.mlut?cuid=" + container->cuid() + "&signature=" + signature);
  // The signature is the container's own: the same as that of a request without the override.
  ASSERT_TRUE(container->get_request("get-film-profile-list", {{"all", true}}));
  // Index 1 is the second list request. It carries the true cuid, so the server can verify it, and
  // its equal signature shows that the override above had no influence on signing.
  EXPECT_EQ(server.rpc_requests("get-film-profile-list").at(1)["params"]["signature"], signature);
  EXPECT_TRUE(server.rpc_requests("get-film-profile-list").at(1)["verified"].get<bool>());

  // Caller params that are not an object are refused with the JSON library's exception.
  EXPECT_THROW(container->get_request("get-film-profile-list", json::array({1})), json::type_error);

  // Request numbers wrap from the largest to 0.
  container->request_id = 4294967295u;
  // The first of these requests takes 4294967295, the largest 32-bit value, and the increment
  // after it gives 0 for the second.
  ASSERT_TRUE(container->get_request("get-film-profile-list", {}));
  ASSERT_TRUE(container->get_request("get-film-profile-list", {}));
  const auto sent_last = server.rpc_requests("get-film-profile-list");
  // Counted from the end because earlier requests of this test are in the same list. Ids travel as
  // text, not as numbers.
  EXPECT_EQ(sent_last.at(sent_last.size() - 2)["id"], "4294967295");
  EXPECT_EQ(sent_last.back()["id"], "0");
}

TEST_F(ClientLists, BenchmarkCalls) {
  server.set_config(
      {{"results",
        {{"get-benchmark-resolutions",
          {{{"id", "r1"}, {"name", "HD"}, {"width", 1920.7}, {"height", 1080}}, {{"id", "r2"}, {"name", "x"}, {"width", 1}}}},
         {"get-benchmark-list",
          {{{"id", "h1"},
            {"name", "gpu"},
            {"measurement", {{"grain", {{"count", 3}, {"duration", 40}}}, {"bloom", {{"count", 2}}}}}}}},
         {"upload-hardware-benchmark", true},
         {"update-hardware-benchmark", true}}}});
  auto client = make_client();
  resolved(client->login(false));

  const auto resolutions = resolved(client->get_benchmark_resolutions());
  ASSERT_EQ(resolutions.size(), 2u);
  // The reply holds 1920.7; reading it as an unsigned integer drops the fraction.
  EXPECT_EQ(resolutions[0].width, 1920u);
  EXPECT_EQ(resolutions[0].height, 1080u);
  EXPECT_EQ(resolutions[1].id, "");  // lacks "height": a default record
  EXPECT_EQ(resolutions[1].width, 0u);
  // The two are the cuid and the signature: this call adds no parameter of its own.
  EXPECT_EQ(server.rpc_requests("get-benchmark-resolutions").at(0)["params"].size(), 2u);

  const auto list = resolved(client->get_benchmark_list(false));
  ASSERT_EQ(list.size(), 1u);
  // The reply has no "is_published", and the reader leaves it false without failing the element.
  EXPECT_FALSE(list[0].is_published);
  EXPECT_EQ(list[0].measurement.at("grain").duration, 40u);
  // "bloom" has a count of 2 but lacks "duration", so the entry stays in the map as a default
  // record and the 2 is not kept.
  EXPECT_EQ(list[0].measurement.at("bloom").count, 0);
  EXPECT_EQ(server.rpc_requests("get-benchmark-list").at(0)["params"]["all"], false);

  benchmark::Hardware hardware{"h9", "cpu", false, {{"grain", {1, 2}}}};
  // The future resolves to the client itself, which lets calls be chained.
  EXPECT_EQ(resolved(client->upload_hardware_benchmark(hardware, true)), client.get());
  const auto upload = server.rpc_requests("upload-hardware-benchmark").at(0)["params"];
  // The hardware record travels as JSON text inside a string, so it has to be parsed a second time
  // below.
  EXPECT_TRUE(upload["data"].is_string());
  benchmark::Hardware back;
  EXPECT_FALSE(benchmark::read_json(json::parse(upload["data"].get<std::string>()), back));
  EXPECT_EQ(back.measurement.at("grain").duration, 2u);
  // The record says false and the argument says true: the argument is what goes out as
  // "is_published".
  EXPECT_EQ(upload["is_published"], true);
  EXPECT_EQ(resolved(client->update_hardware_benchmark("h9", false)), client.get());
  EXPECT_EQ(server.rpc_requests("update-hardware-benchmark").at(0)["params"]["id"], "h9");

  server.set_config(json::parse(R"({"results": {"get-benchmark-list": [{"id": "h", "name": "n", "measurement": [1, 2]}]}})"));
  // An array where "measurement" should be an object does not give a default record; the exception
  // passes through the future.
  EXPECT_THROW(finish(client->get_benchmark_list(true)), json::type_error);
}

}  // namespace
}  // namespace lumidrex::network
