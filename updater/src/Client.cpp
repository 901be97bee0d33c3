/*
 * Offers the server's RPC methods as futures on top of one ClientContainer, which signs and sends
 * them. login settles the access token in the container, and since later requests are signed over
 * that token, it has to come first. The list helper serves the typed calls: it sends the request,
 * rejects the future on an Error and otherwise converts the JSON reply. Clients are held by shared
 * pointer, which login and set_user_info rely on to keep the client alive while they run.
 */
#include "lumidrex/updater/Client.h"

#include <cstdio>

#include "lumidrex/core/Text.h"

namespace lumidrex::network {
namespace {

const char* source_name(int source) {
  switch (source) {
    case 0:
      return "explicit argument";
    case 1:
      return "process env";
    default:
      return "unknown";
  }
}

// True for null, an empty object and an empty array.
bool is_missing(const expected<json>& stored) { return !stored || stored->empty(); }

}  // namespace

// A variable that is set wins over the argument: with argument "a" and variable "b", value is "b"
// and source is 1. An empty variable counts as unset. The numbers in source are those source_name
// knows.
EnvSetting::EnvSetting(const std::string& name, const std::string& variable, const std::string& explicit_value) {
  const auto env = get_env(variable);
  value = env.empty() ? explicit_value : env;
  source = env.empty() ? 0 : 1;
  std::printf("lumidrex-usercpp %s (env=%s): %s [source: %s]\n", name.c_str(), variable.c_str(),
              address_for_log(value).c_str(), source_name(source));
  // Shows the line at once even when stdout is a pipe or a file and therefore fully buffered.
  std::fflush(stdout);
}

Client::Pointer Client::make(const std::string& api_url, const std::string& container_id, const std::string& client_key,
                             const std::string& client_name, const std::string& root_path, std::uint64_t timeout) {
  const EnvSetting url("lumidrexd api url", api_url_variable, api_url);
  auto container = std::make_shared<impl::ClientContainer>(url.value, container_id, root_path, client_name,
                                                           static_cast<std::int64_t>(timeout));
  auto client = std::make_shared<Client>(std::move(container));
  // A key that cannot be decoded does not make this fail. The container keeps the error and
  // returns it from the first request.
  client->set_client_key(client_key);
  return client;
}

void Client::set_client_key(const std::string& client_key) { container_->set_client_key(client_key); }

QFuture<Client::Pointer> Client::login(bool check) {
  auto self = shared_from_this();
  return HttpRpc::execute<Pointer>([self, check](QPromise<Pointer>& promise) {
    auto& c = *self->container_;
    try {
      // Without an open user the stored token is null, which leads to a renewal; that request then
      // returns the error kept from opening the container.
      const auto stored = c.user ? c.user->get_preference(platform::access_token_key) : expected<json>(json());
      // On false the promise has already been rejected, so the caller must return without adding a
      // result.
      const auto renew = [&]() -> bool {
        const auto token = c.get_auth_token_request();
        if (!token) {
          HttpRpc::reject(promise, token.error());
          return false;
        }
        c.access_token = token->get<std::string>();
        return true;
      };
      if (is_missing(stored)) {
        if (!renew()) return;
      } else if (check) {
        const auto current = stored->get<std::string>();
        // An Error here ends the login. A reply of false means the stored token is no longer
        // accepted, and a new one is requested.
        const auto state = c.get_cuid_state_request(current);
        if (!state) return HttpRpc::reject(promise, state.error());
        if (state->get<bool>()) {
          c.access_token = current;
        } else if (!renew()) {
          return;
        }
      } else {
        // Used without asking the server, which saves a request; whether it is still accepted
        // shows later.
        c.access_token = stored->get<std::string>();
      }
      promise.addResult(self);
    } catch (const std::exception& e) {
      // Reached, for example, when the stored token or a reply is not of the JSON type asked for,
      // as get throws then.
      HttpRpc::reject(promise, Error(ErrorCode::failure, e.what()));
    }
  });
}

QFuture<Client::Pointer> Client::set_user_info() {
  auto self = shared_from_this();
  return HttpRpc::execute<Pointer>([self](QPromise<Pointer>& promise) {
    const auto result = self->container_->set_user_info_request();
    if (!result) return HttpRpc::reject(promise, result.error());
    promise.addResult(self);
  });
}

// The task holds the container and copies of its arguments, not the client, so the request can
// finish after the client is gone. read runs on a successful reply and its result becomes the
// future's value.
template <class T, class Read>
QFuture<T> Client::list(const std::string& method, const json& params, Read read) {
  auto container = container_;
  return HttpRpc::execute<T>([container, method, params, read](QPromise<T>& promise) {
    const auto result = container->get_request(method, params);
    if (!result) return HttpRpc::reject(promise, result.error());
    promise.addResult(read(*result));
  });
}

QFuture<camera::References> Client::get_camera_references() {
  return list<camera::References>("get-camera-references", json(), [](const json& result) {
    camera::References references;
    from_json(result, references);
    return references;
  });
}

QFuture<std::vector<camera::ProfileInfo>> Client::get_camera_profile_list() {
  // The nested braces build the JSON object {"all": true}, not an array.
  return list<std::vector<camera::ProfileInfo>>("get-camera-profile-list", {{"all", true}},
                                                read_records<camera::ProfileInfo>);
}

QFuture<std::vector<common::profile::ProfileInfo>> Client::get_film_profile_list() {
  return list<std::vector<common::profile::ProfileInfo>>("get-film-profile-list", {{"all", true}},
                                                         read_records<common::profile::ProfileInfo>);
}

QFuture<std::vector<common::profile::ProfileInfo>> Client::get_print_profile_list() {
  return list<std::vector<common::profile::ProfileInfo>>("get-print-profile-list", {{"all", true}},
                                                         read_records<common::profile::ProfileInfo>);
}

namespace {
// Each element read into a default record; a reader's Error keeps the default.
template <class T>
std::vector<T> read_benchmarks(const json& result) {
  // A null reply has no elements and gives an empty list. Three elements give three records, even
  // if one of them could not be read.
  std::vector<T> records;
  for (const auto& element : result) {
    T record;
    benchmark::read_json(element, record);
    records.push_back(std::move(record));
  }
  return records;
}
}  // namespace

QFuture<std::vector<benchmark::Resolution>> Client::get_benchmark_resolutions() {
  return list<std::vector<benchmark::Resolution>>("get-benchmark-resolutions", json(),
                                                  read_benchmarks<benchmark::Resolution>);
}

QFuture<Client*> Client::upload_hardware_benchmark(const benchmark::Hardware& hardware, bool is_published) {
  // dump() turns the hardware record into text, so "data" travels as a string that itself contains
  // JSON.
  const json params = {{"data", benchmark::to_json(hardware).dump()}, {"is_published", is_published}};
  // The future carries a plain pointer that keeps nothing alive, so the caller must hold the
  // client for as long as it uses the result.
  return list<Client*>("upload-hardware-benchmark", params, [this](const json&) { return this; });
}

QFuture<Client*> Client::update_hardware_benchmark(const std::string& id, bool is_published) {
  return list<Client*>("update-hardware-benchmark", {{"id", id}, {"is_published", is_published}},
                       [this](const json&) { return this; });
}

QFuture<std::vector<benchmark::Hardware>> Client::get_benchmark_list(bool all) {
  return list<std::vector<benchmark::Hardware>>("get-benchmark-list", {{"all", all}},
                                                read_benchmarks<benchmark::Hardware>);
}

}  // namespace lumidrex::network
