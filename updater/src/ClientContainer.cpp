/*
 * Signs and sends the requests behind the client. The constructor opens the user container and its
 * identity, and set_client_key decodes the client key; a failure in either is kept and returned by
 * check_ready before anything is sent. A new access token is requested with the client key over a
 * random digest, while the other requests are signed with the identity key over the token and the
 * cuid.
 */
#include "lumidrex/updater/ClientContainer.h"

#include "lumidrex/core/Hash.h"
#include "lumidrex/updater/ed25519/Keys.h"

namespace lumidrex::network::impl {
namespace {

// The order counts: identity_request passes the token first and the cuid second, and swapping them
// would give another digest and so another signature.
ed25519::Digest digest_of(const std::string& first, const std::string& second) {
  return ed25519::Digest([&](ed25519::Digest::Calculator& c) {
    c.append(first);
    c.append(second);
  });
}

}  // namespace

ClientContainer::ClientContainer(std::string url_, const std::string& container_id, const std::string& root_path,
                                 std::string client_name_, std::int64_t timeout_)
    : HttpRpc(std::move(url_)), client_name(std::move(client_name_)), timeout(timeout_) {
  auto opened = platform::User::create(container_id, root_path, 0);
  if (!opened) {
    // A constructor cannot return an Error, so it is kept for check_ready. On this path user stays
    // null; if the identity fails below, user is set but identity_ is not filled.
    setup_error_ = opened.error();
    return;
  }
  user = std::move(*opened);
  auto identity = platform::get_identity(*user);
  if (!identity) {
    setup_error_ = identity.error();
    return;
  }
  identity_ = std::move(*identity);
}

void ClientContainer::set_client_key(const std::string& private_key_text) {
  // Cleared first, so a key that fails to decode does not leave the previous one in use.
  client_public_key.clear();
  client_private_key.clear();
  const auto pair = ed25519::keys::Pair::from_private_key(private_key_text);
  if (!pair) {
    key_error_ = Error(ErrorCode::failure, format_error("the client key could not be decoded"));
    return;
  }
  // A good key clears the error of an earlier bad one, while setup_error_ stays for the life of
  // the object.
  key_error_ = ok();
  client_public_key = pair->public_key.encode();
  client_private_key = pair->private_key.encode();
}

Error ClientContainer::check_ready() const {
  if (setup_error_) return setup_error_;
  return key_error_;
}

expected<std::string> ClientContainer::sign(const std::string& key_text, const ed25519::Digest& digest) const {
  const auto pair = ed25519::keys::Pair::from_private_key(key_text);
  // A key that cannot be decoded and a signing that fails both end as a null signature with the
  // same message.
  const auto signature = pair ? pair->sign(digest) : nullptr;
  if (!signature) return unexpected(Error(ErrorCode::failure, format_error("the request could not be signed")));
  return signature->encode();
}

expected<json> ClientContainer::identity_request(const std::string& method, const std::string& token, json params,
                                                 const Error& own_error, std::string* signature_out) {
  if (auto e = check_ready()) return unexpected(e);
  const auto signature = sign(identity_.private_key, digest_of(token, cuid()));
  if (!signature) return unexpected(signature.error());
  json sent = {{"cuid", cuid()}, {"signature", *signature}};
  // Merging {"all": true} sends cuid, signature and all. A parameter named like one of the first
  // two would replace it. The test matters for a null params, on which update would throw.
  if (!params.empty()) sent.update(params);
  // Handed out before the call, so the caller can use the very signature the request was sent
  // with.
  if (signature_out) *signature_out = *signature;
  return read_reply(call(method, sent, next_request_id(), timeout), own_error);
}

// Takes the token as an argument, so that login can test a stored token before making it the
// current one.
expected<json> ClientContainer::get_cuid_state_request(const std::string& token) {
  return identity_request("get-cuid-state", token, json(),
                          Error(ErrorCode::not_found, "User token has not been accepted..."));
}

expected<json> ClientContainer::get_auth_token_request() {
  if (auto e = check_ready()) return unexpected(e);
  // A fresh seed gives each request its own digest and signature. The seed itself is not sent,
  // which is why the digest goes along with the signature.
  const auto seed = ed25519::Seed::random();
  if (!seed) return unexpected(seed.error());
  const ed25519::Digest digest([&](ed25519::Digest::Calculator& c) {
    c.append(*seed);
    c.append(client_name);
  });
  const auto signature = sign(client_private_key, digest);
  if (!signature) return unexpected(signature.error());
  const json params = {{"api-access-token", client_public_key},
                       {"cuid", cuid()},
                       {"digest", digest.encode()},
                       {"signature", *signature}};
  auto result = read_reply(call("get-auth-token", params, next_request_id(), timeout),
                           Error(ErrorCode::not_found, "Access token has not been found..."));
  if (!result) return result;
  const auto token = result->get<std::string>();
  // user is set here, because check_ready has returned any failure to open it. access_token is
  // left to login, which assigns the returned value.
  user->set_preference(token, platform::access_token_key);  // a refused write still gives the token
  return json(token);
}

expected<json> ClientContainer::set_user_info_request() {
  const json params = {{"client-name", client_name},
                       {"client-version", "1110"},
                       {"full-name", user ? user->get_user_display_name() : std::string()},
                       // The login name travels only as its hash.
                       {"name", user ? std::to_string(fnv1a64(user->get_user_name())) : std::string()}};
  return identity_request("set-user-info", access_token, params,
                          Error(ErrorCode::failure, "Sending user info error..."));
}

expected<json> ClientContainer::get_request(const std::string& method, const json& params) {
  std::string signature;
  auto result = identity_request(method, access_token, params, Error(ErrorCode::failure, "Getting profile list error..."),
                                 &signature);
  if (!result) return result;
  // The download addresses get the same cuid and signature as the request, in the form
  // "cuid=abc&signature=xyz".
  return complete_download_addresses(std::move(*result), "cuid=" + cuid() + "&signature=" + signature);
}

}  // namespace lumidrex::network::impl
