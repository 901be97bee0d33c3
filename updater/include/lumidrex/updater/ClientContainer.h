#pragma once
// What a profile-server client needs to talk to the server, and its four kinds of signed
// request. Shared between a network::Client and its requests.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/core/User.h"
#include "lumidrex/updater/HttpRpc.h"
#include "lumidrex/updater/Identity.h"
#include "lumidrex/updater/ed25519/Digest.h"

namespace lumidrex::network::impl {

class ClientContainer : public HttpRpc {
 public:
  // Opens the user container (writable) on container_id and root_path and reads its identity.
  // Failures are kept and reported by every request.
  ClientContainer(std::string url, const std::string& container_id, const std::string& root_path,
                  std::string client_name, std::int64_t timeout);

  std::shared_ptr<platform::User> user;  // empty when the container id was refused
  std::string client_public_key;
  std::string client_private_key;
  std::string client_name;
  std::int64_t timeout;
  std::atomic<std::uint32_t> request_id{0};
  std::string access_token;

  // Sets both key texts from the client's private-key text. A text that does not decode
  // leaves them empty, and every request then fails with 400 without sending anything.
  void set_client_key(const std::string& private_key_text);

  // The identity's cuid; empty when the identity could not be had.
  const std::string& cuid() const { return identity_.cuid; }
  // Atomically increments request_id and gives the value it had before.
  std::uint32_t next_request_id() { return request_id.fetch_add(1); }

  // "get-cuid-state" signed by the identity over (token, cuid): the reply's "result".
  expected<json> get_cuid_state_request(const std::string& token);
  // "get-auth-token" signed by the client key over (fresh random seed, client_name): the new
  // token as a JSON string, also stored in the container's "__ACCESS_TOKEN__".
  expected<json> get_auth_token_request();
  // "set-user-info" signed by the identity over (access_token, cuid): the reply's "result".
  expected<json> set_user_info_request();
  // method signed by the identity over (access_token, cuid), with params merged over "cuid"
  // and "signature": the reply's "result" with its download addresses completed.
  expected<json> get_request(const std::string& method, const json& params);

 private:
  // Fails when the container, its identity or the client key is not usable.
  Error check_ready() const;
  // Signature text of the items under the key text.
  expected<std::string> sign(const std::string& key_text, const ed25519::Digest& digest) const;
  // Signs (access_token or token, cuid) with the identity and performs the exchange.
  expected<json> identity_request(const std::string& method, const std::string& token, json params,
                                  const Error& own_error, std::string* signature_out = nullptr);

  platform::UserIdentity identity_;
  Error setup_error_;
  Error key_error_;
};

}  // namespace lumidrex::network::impl
