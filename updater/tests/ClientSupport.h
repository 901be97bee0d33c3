#pragma once
// A client on a fresh container, talking to a loopback profile server.

#include <gtest/gtest.h>

#include <QFuture>

#include <memory>
#include <string>

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/testing/ContainerEnv.h"
#include "lumidrex/testing/ProfileServer.h"
#include "lumidrex/testing/Wait.h"
#include "lumidrex/updater/Client.h"
#include "lumidrex/updater/ed25519/Keys.h"

namespace lumidrex::test {

// The client program's key, as deployment settings hold it.
inline std::string client_key_text() {
  return ed25519::keys::Pair::from_secret_phrase("client program key")->private_key.encode();
}

// A server config whose replies to method are the given list, used in turn.
inline nlohmann::json replies(const std::string& method, const std::vector<nlohmann::json>& list) {
  nlohmann::json config;
  config["replies"][method] = list;
  return config;
}
// One reply of a replies list: a JSON body (or, with raw set, the body text) and a status.
inline nlohmann::json reply(const nlohmann::json& body, int status = 200) {
  return {{"json", body}, {"status", status}};
}
inline nlohmann::json raw_reply(const std::string& text, int status = 200) {
  return {{"raw", text}, {"status", status}};
}

// Waits for a future within the limit (a failure when it does not finish), then rethrows the
// exception it holds, as waitForFinished does.
template <class T>
void finish(QFuture<T> future) {
  if (!finished_within(future)) {
    ADD_FAILURE() << "not finished within " << kWaitLimit.count() << " s";
    return;
  }
  future.waitForFinished();
}

// The Error a future was rejected with; a failure when it was resolved or holds another exception.
template <class T>
Error rejection(QFuture<T> future) {
  EXPECT_TRUE(future.isFinished());
  try {
    finish(future);
    ADD_FAILURE() << "resolved";
  } catch (const Error& e) {
    return e;
  }
  return Error();
}

template <class T>
T resolved(QFuture<T> future) {
  EXPECT_TRUE(future.isFinished());
  if (!finished_within(future)) {
    ADD_FAILURE() << "not finished within " << kWaitLimit.count() << " s";
    return T{};
  }
  try {
    return future.result();
  } catch (const Error& e) {
    ADD_FAILURE() << "rejected: " << e.value() << " " << e.message();
  }
  return T{};
}

class ClientTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    log_start_ = read_file(log_path()).value_or("").size();
  }
  void TearDown() override {
    // Every request that reached the server carried a valid signature.
    for (const auto& r : server.rpc_requests()) EXPECT_TRUE(r["verified"].get<bool>()) << r.dump();
    ContainerTest::TearDown();
  }

  network::Client::Pointer make_client(const std::string& container = "container",
                                       const std::string& key = client_key_text(), std::string url = {}) {
    auto client = network::Client::make(url.empty() ? server.url() : url, container, key, "Lumidrex Film Ofx", "", 10);
    client->set_test_ca_file(server.ca_file());
    return client;
  }

  std::string log_since_start() const { return read_file(log_path()).value_or("").substr(log_start_); }

  ProfileServer server;

 private:
  std::size_t log_start_ = 0;
};

}  // namespace lumidrex::test
