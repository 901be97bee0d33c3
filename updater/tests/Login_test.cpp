/*
 * Checks how a client gets, stores, checks and renews its access token, and which error each
 * failing step gives. A login without a stored token asks get-auth-token for one; with one,
 * login(false) sends nothing, while login(true) asks get-cuid-state and fetches a new token if the
 * old one is refused. Tokens belong to the container, so clients made with the same container name
 * share them, and tests use a new name where they need a container without a token. The server's
 * request list, in order of arrival, is the evidence for what was or was not sent.
 */
#include <gtest/gtest.h>

#include "ClientSupport.h"
#include "lumidrex/core/User.h"

namespace lumidrex::network {
namespace {

using test::rejection;
using test::resolved;
using ClientLogin = test::ClientTest;

std::string stored_token(const Client& client) {
  const auto value = client.get_user()->get_preference(platform::access_token_key);
  return value && value->is_string() ? value->get<std::string>() : "<none>";
}

TEST_F(ClientLogin, EnvelopeKeyOrderAndIdsPerClient) {
  server.set_config({{"results", {{"get-film-profile-list", json::array()}}}});
  auto client = make_client();
  EXPECT_EQ(resolved(client->login(false)), client);
  EXPECT_TRUE(resolved(client->get_film_profile_list()).empty());
  auto second = make_client();
  EXPECT_EQ(resolved(second->login(false)), second);  // stored token: no exchange
  resolved(second->get_film_profile_list());

  // Three records for two clients: the first client's token request and list request, then the
  // second client's list request. The second counts from "0" again because request numbers belong
  // to the client, not to the container.
  const auto sent = server.rpc_requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0]["id"], "0");
  EXPECT_EQ(sent[0]["method"], "get-auth-token");
  EXPECT_EQ(sent[1]["id"], "1");
  EXPECT_EQ(sent[2]["id"], "0");
  const auto& params = sent[1]["params"];
  // Compared as raw text because a parsed object would no longer show the order of the keys. The
  // cuid and signature differ between runs and are spliced in from the request.
  EXPECT_EQ(sent[1]["body"].get<std::string>(),
            R"({"id":"1","jsonrpc":"2.0","method":"get-film-profile-list","params":{"all":true,"cuid":")" +
                params["cuid"].get<std::string>() + R"(","signature":")" + params["signature"].get<std::string>() +
                R"("}})");
  EXPECT_EQ(params["cuid"], client->get_cuid());
  EXPECT_EQ(sent[1]["content_type"], "application/x-www-form-urlencoded");
  // Both clients signed with the token issued to the container.
  EXPECT_EQ(sent[1]["token"], "token-1");
  EXPECT_EQ(sent[2]["token"], "token-1");
}

TEST_F(ClientLogin, FirstLoginTakesOneTokenAndStoresItProtected) {
  auto client = make_client();
  // Although a check is asked for, there is no token to check, so the login goes straight to
  // get-auth-token and one request is all the server sees.
  resolved(client->login(true));
  ASSERT_EQ(server.rpc_requests().size(), 1u);
  const auto auth = server.rpc_requests("get-auth-token").at(0)["params"];
  // The public key is derived here from the secret phrase, independently of the client, which must
  // send the same encoded form.
  EXPECT_EQ(auth["api-access-token"], ed25519::keys::Pair::from_secret_phrase("client program key")->public_key.encode());
  EXPECT_EQ(stored_token(*client), "token-1");
  const auto file = read_file(client->get_user()->get_preferences_path()).value();
  // The token can be read back through the preference, yet its plain text must not occur in the
  // preferences file.
  EXPECT_EQ(file.find("token-1"), std::string::npos);

  // A non-checking login with a stored token sends nothing.
  resolved(make_client()->login(false));
  EXPECT_EQ(server.rpc_requests().size(), 1u);

  // Two token requests never share a digest or a signature.
  resolved(make_client("other")->login(false));
  // The container "other" has no token yet, so its login makes the second token request needed for
  // the comparison.
  const auto tokens = server.rpc_requests("get-auth-token");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_NE(tokens[0]["params"]["digest"], tokens[1]["params"]["digest"]);
  EXPECT_NE(tokens[0]["params"]["signature"], tokens[1]["params"]["signature"]);
}

TEST_F(ClientLogin, CheckKeepsAnAcceptedTokenAndRenewsARefusedOne) {
  // Leaves "token-1" in the container, so that the next client starts with a stored token and has
  // something to check.
  resolved(make_client()->login(false));
  auto client = make_client();
  resolved(client->login(true));
  EXPECT_EQ(server.rpc_requests("get-cuid-state").size(), 1u);
  EXPECT_EQ(server.rpc_requests("get-auth-token").size(), 1u);
  EXPECT_EQ(server.rpc_requests("get-cuid-state").at(0)["token"], "token-1");

  // From here the server refuses "token-1", while the client still holds it.
  server.set_config({{"revoked_tokens", {"token-1"}}, {"results", {{"get-print-profile-list", json::array()}}}});
  resolved(client->login(true));
  const auto sent = server.rpc_requests();
  // One token request and one accepted check came before; the refused check and the renewal
  // follow. The login resolves all the same, so the caller does not notice the renewal.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2]["method"], "get-cuid-state");
  EXPECT_EQ(sent[3]["method"], "get-auth-token");
  EXPECT_EQ(stored_token(*client), "token-2");
  resolved(client->get_print_profile_list());
  // The new token is used for signing at once, without another login.
  EXPECT_EQ(server.rpc_requests().back()["token"], "token-2");
}

TEST_F(ClientLogin, FailuresOfLogin) {
  auto client = make_client();
  resolved(client->login(false));
  // A get-cuid-state result that is not a boolean: 400 with the JSON library's text.
  server.set_config(test::replies("get-cuid-state", {test::reply(json::parse(R"({"result": 5})"))}));
  // This client has a token, so login(true) reaches get-cuid-state and receives the reply just
  // configured.
  auto e = rejection(client->login(true));
  EXPECT_EQ(e.value(), 400);
  EXPECT_NE(e.message().find("type must be boolean"), std::string::npos) << e.message();
  // A body that is not JSON: 400 with the parse error's text.
  server.set_config(test::replies("get-cuid-state", {test::raw_reply("<html>busy</html>", 503)}));
  e = rejection(client->login(true));
  // The reply was given with 503, yet the error carries 400: the unreadable body decides the code.
  EXPECT_EQ(e.value(), 400);
  EXPECT_NE(e.message().find("parse error"), std::string::npos) << e.message();
  // An empty reply object: the kind's own error.
  server.set_config(test::replies("get-cuid-state", {test::reply(json::object())}));
  e = rejection(client->login(true));
  EXPECT_EQ(e.value(), 602);
  EXPECT_EQ(e.message(), "User token has not been accepted...");
  server.set_config(test::replies("get-auth-token", {test::reply(json::object())}));
  // A container without a token is needed here, as a login with a stored one would not ask
  // get-auth-token. Code 602 is shared with the refused check above; the message tells the two
  // apart.
  e = rejection(make_client("fresh")->login(false));
  EXPECT_EQ(e.value(), 602);
  EXPECT_EQ(e.message(), "Access token has not been found...");
  // A token that is not text: 400 with the JSON library's text, nothing stored.
  server.set_config(test::replies("get-auth-token", {test::reply(json::parse(R"({"result": 7})"))}));
  auto fresh = make_client("no-text-token");
  e = rejection(fresh->login(false));
  EXPECT_EQ(e.value(), 400);
  EXPECT_NE(e.message().find("type must be string"), std::string::npos) << e.message();
  EXPECT_EQ(stored_token(*fresh), "<none>");
  // A server error keeps its code and text; the stored token stays.
  server.set_config(
      test::replies("get-cuid-state", {test::reply(json::parse(R"({"error": {"code": -32000, "message": "down"}})"))}));
  e = rejection(client->login(true));
  EXPECT_EQ(e.value(), -32000);
  EXPECT_EQ(e.message(), "down");
  // None of the failed checks above has cleared or replaced the token; only an answered refusal
  // leads to a renewal.
  EXPECT_EQ(stored_token(*client), "token-1");
}

TEST_F(ClientLogin, NoTokenOrSignatureInTheLogOrMessages) {
  // The distinctive prefix makes the token easy to search for, with no chance of matching other
  // log text.
  server.set_config({{"token_prefix", "secret-token-of-log-test-"},
                     {"results", {{"get-film-profile-list", json::array()}, {"get-camera-references", json::object()}}}});
  auto client = make_client();
  resolved(client->login(false));
  resolved(client->set_user_info());
  resolved(client->get_film_profile_list());
  resolved(client->get_camera_references());
  // Read after the last call, so that it covers the login and all three requests.
  const auto log = log_since_start();
  // Shows first that requests do reach the log; without this, the searches below would also
  // succeed on an empty log.
  EXPECT_NE(log.find("Sending message: {\"id\":\"0\",\"jsonrpc\":\"2.0\",\"method\":\"get-auth-token\""),
            std::string::npos);
  EXPECT_EQ(log.find("secret-token-of-log-test-"), std::string::npos);
  for (const auto& r : server.rpc_requests()) {
    EXPECT_EQ(log.find(r["params"]["signature"].get<std::string>()), std::string::npos);
    // The token takes part in the signature but must not itself travel in a request body.
    EXPECT_EQ(r["body"].get<std::string>().find("secret-token-of-log-test-"), std::string::npos);
  }
  const auto info = server.rpc_requests("set-user-info").at(0)["params"];
  EXPECT_EQ(info["client-version"], "1110");
  EXPECT_EQ(info["client-name"], "Lumidrex Film Ofx");
  // The login name travels as the decimal FNV-1a 64 of its bytes, worked out here by Python.
  const auto login_hash = test::run_capture(
      {test::python(), "-c",
       "import os, pwd\ntry:\n    name = pwd.getpwuid(os.geteuid()).pw_name\nexcept KeyError:\n"
       "    name = os.environ.get('USER') or 'unnamed person'\nh = 0xcbf29ce484222325\n"
       "for b in name.encode():\n    h = ((h ^ b) * 0x100000001b3) % 2**64\nprint(h, end='')"});
  EXPECT_EQ(info["name"], login_hash);
  EXPECT_EQ(info["full-name"], client->get_user()->get_user_display_name());
  EXPECT_EQ(server.rpc_requests("get-camera-references").at(0)["params"].size(), 2u);  // cuid, signature
}

TEST_F(ClientLogin, UnusableKeyOrAddressSendsNothing) {
  // The key text is not examined when the client is made: construction succeeds and each later
  // call is rejected with 400.
  auto bad_key = make_client("container", "not a key");
  EXPECT_EQ(rejection(bad_key->login(false)).value(), 400);
  EXPECT_EQ(rejection(bad_key->get_film_profile_list()).value(), 400);
  EXPECT_EQ(rejection(bad_key->set_user_info()).value(), 400);
  EXPECT_EQ(rejection(make_client("container", "")->login(true)).value(), 400);

  // Same host and port as the real server, with just the scheme changed, so a refusal can come
  // only from the protocol.
  const auto plain = "http://127.0.0.1:" + std::to_string(server.port()) + "/v1/api";
  const auto e = rejection(make_client("container", test::client_key_text(), plain)->login(false));
  EXPECT_EQ(e.value(), 400);
  EXPECT_NE(e.message().find("protocol"), std::string::npos) << e.message();
  // Covers the unusable keys as well as the plain address, because requests() also counts records
  // that are not RPC calls.
  EXPECT_TRUE(server.requests().empty());

  // A certificate that is not trusted: no exchange either.
  auto untrusted = Client::make(server.url(), "container", test::client_key_text(), "n", "", 10);
  EXPECT_EQ(rejection(untrusted->login(false)).value(), 400);
  EXPECT_TRUE(server.rpc_requests().empty());

  // A refused container id.
  EXPECT_FALSE(make_client("../escape")->get_user());
  // The client object still exists for a refused id, without a user, and reports the refusal as
  // 605 at login.
  EXPECT_EQ(rejection(make_client("../escape")->login(false)).value(), 605);
}

TEST_F(ClientLogin, AddressFromTheEnvironment) {
  // The second argument selects the localhost form of the address, which the server's certificate
  // also names.
  const auto overriding = server.url("/v1/api", true);
  ::setenv(api_url_variable, overriding.c_str(), 1);
  ::testing::internal::CaptureStdout();
  // Construction reads the variable and prints the line, so both the setenv and the capture must
  // come first. The address passed here cannot be reached, which makes the login below a proof
  // that the override won.
  auto client = make_client("container", test::client_key_text(), "https://invalid.invalid/v1/api");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "lumidrex-usercpp lumidrexd api url (env=LUMIDREX_API_URL): " + overriding + " [source: process env]\n");
  ::unsetenv(api_url_variable);
  // The variable is already unset: the address was fixed when the client was made.
  resolved(client->login(false));
  EXPECT_EQ(server.rpc_requests().size(), 1u);

  // An empty variable is ignored; the line shows the address without its query.
  ::setenv(api_url_variable, "", 1);
  ::testing::internal::CaptureStdout();
  const EnvSetting empty("lumidrexd api url", api_url_variable, "https://given/v1/api?x=1");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "lumidrex-usercpp lumidrexd api url (env=LUMIDREX_API_URL): https://given/v1/api [source: explicit "
            "argument]\n");
  ::unsetenv(api_url_variable);
  // Only the printed line loses "?x=1"; the value used for requests keeps it.
  EXPECT_EQ(empty.value, "https://given/v1/api?x=1");
  EXPECT_EQ(empty.source, 0);
}

TEST_F(ClientLogin, EmptyAddressFailsEveryRequestWithLibcurlsText) {
  auto client = Client::make("", "container", test::client_key_text(), "n", "", 10);
  // Both calls run while the braced list is built, so the failed login does not keep the second
  // call from being tried.
  for (const auto& e : {rejection(client->login(false)), rejection(client->get_film_profile_list())}) {
    EXPECT_EQ(e.value(), 400);
    // An exact comparison, tied to the wording of the installed libcurl.
    EXPECT_EQ(e.message(), "URL using bad/illegal format or missing URL");
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ClientLogin, OnlyNullOrAnEmptyContainerCountsAsNoStoredToken) {
  struct Case {
    json stored;
    std::size_t token_requests;  // of a login without check
  };
  // null, {} and [] each lead to one token request. The empty string is a token like another, so
  // that login sends nothing.
  const Case cases[] = {{json(), 1}, {json::object(), 1}, {json::array(), 1}, {json(""), 0}};
  int n = 0;
  for (const auto& c : cases) {
    // A container per case, "stored-0" to "stored-3", keeps a token obtained in one case from
    // satisfying the next.
    const auto container = "stored-" + std::to_string(n++);
    auto client = make_client(container);
    ASSERT_FALSE(client->get_user()->set_preference(c.stored, platform::access_token_key));
    // The server's list grows across the cases, so each one is judged by the difference.
    const auto before = server.rpc_requests("get-auth-token").size();
    resolved(client->login(false));
    EXPECT_EQ(server.rpc_requests("get-auth-token").size() - before, c.token_requests) << c.stored.dump();
  }
  // An empty token text is checked as it is: the server sees a signature made with "".
  auto client = make_client("stored-3");
  resolved(client->login(true));
  const auto checks = server.rpc_requests("get-cuid-state");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0]["token"], "");
  // The cases above made 1 + 1 + 1 + 0 requests. The check added none, because the server accepted
  // the empty token.
  EXPECT_EQ(server.rpc_requests("get-auth-token").size(), 3u);
  EXPECT_EQ(stored_token(*client), "");
}

TEST_F(ClientLogin, RefusedConnectionLeavesTheTokenAlone) {
  auto client = make_client();
  resolved(client->login(false));
  int closed_port = 0;
  {
    // The inner scope starts a second server just to learn a port, then shuts it down, so that
    // connections to that port are refused.
    test::ProfileServer gone;
    closed_port = gone.port();
  }
  auto elsewhere = make_client("container", test::client_key_text(),
                               "https://127.0.0.1:" + std::to_string(closed_port) + "/v1/api");
  resolved(elsewhere->login(false));  // stored token, no exchange
  // Had the check reached this server, the token would have been refused and renewed. That it
  // stays "token-1" shows a failed connection is not taken for a refusal.
  server.set_config({{"revoked_tokens", {"token-1"}}});
  const auto e = rejection(elsewhere->login(true));
  EXPECT_EQ(e.value(), 400);
  EXPECT_EQ(stored_token(*client), "token-1");
  EXPECT_EQ(elsewhere->get_access_token(), "token-1");
}

TEST_F(ClientLogin, TimeLimitEndsTheExchange) {
  // The last argument is the time limit in seconds: 1 here, against a reply that the server holds
  // back for 3.
  auto client = Client::make(server.url(), "container", test::client_key_text(), "n", "", 1);
  client->set_test_ca_file(server.ca_file());
  server.set_config(test::replies("get-auth-token", {{{"json", {{"result", "late"}}}, {"delay", 3}}}));
  const auto e = rejection(client->login(false));
  EXPECT_EQ(e.value(), 400);
  EXPECT_NE(e.message().find("Timeout"), std::string::npos) << e.message();
  // The late result must not be stored as a token.
  EXPECT_EQ(stored_token(*client), "<none>");
}

}  // namespace
}  // namespace lumidrex::network
