#pragma once
// The profile-server client: signed JSON-RPC requests for an access token, the user's info,
// the camera references, the profile lists and the benchmark calls. Every operation runs to
// the end on the calling thread and gives an already settled future: a value, an Error
// (rejected with it), or the exception that a reply reader threw.

#include <QFuture>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/catalogue/camera/ProfileInfo.h"
#include "lumidrex/catalogue/camera/References.h"
#include "lumidrex/catalogue/common/ProfileInfo.h"
#include "lumidrex/updater/Benchmark.h"
#include "lumidrex/updater/ClientContainer.h"

namespace lumidrex::network {

// Environment variable that replaces the API address given to Client::make.
inline constexpr const char* api_url_variable = "LUMIDREX_API_URL";

// A text setting with an environment override: the variable's text when it is set and not
// empty (source 1), else the explicit value (source 0). Prints one line naming the source to
// standard output (the address without its query).
struct EnvSetting {
  EnvSetting(const std::string& name, const std::string& variable, const std::string& explicit_value);
  std::string value;
  int source = 0;
};

class Client : public std::enable_shared_from_this<Client> {
 public:
  using Pointer = std::shared_ptr<Client>;

  // Never fails; a refused container id, an identity that cannot be had or a client key
  // that does not decode make every request fail without sending.
  static Pointer make(const std::string& api_url, const std::string& container_id, const std::string& client_key,
                      const std::string& client_name, const std::string& root_path, std::uint64_t timeout);

  void set_client_key(const std::string& client_key);
  // The container the client opened; empty when its id was refused.
  std::shared_ptr<platform::User> get_user() const { return container_->user; }
  // Tests only: roots trusted in place of the system's.
  void set_test_ca_file(const std::string& path) { container_->ca_file = path; }
  const std::string& get_cuid() const { return container_->cuid(); }
  // The access token of the last login (empty before one); a secret, never to be logged or shown.
  const std::string& get_access_token() const { return container_->access_token; }

  // With no stored token: one get-auth-token. With one and check: get-cuid-state, and a new
  // token when it answers false. With one and no check: no request. Every exception becomes
  // Error 400 with its text.
  QFuture<Pointer> login(bool check);
  QFuture<Pointer> set_user_info();
  QFuture<camera::References> get_camera_references();
  QFuture<std::vector<camera::ProfileInfo>> get_camera_profile_list();
  QFuture<std::vector<common::profile::ProfileInfo>> get_film_profile_list();
  QFuture<std::vector<common::profile::ProfileInfo>> get_print_profile_list();

  QFuture<std::vector<benchmark::Resolution>> get_benchmark_resolutions();
  QFuture<Client*> upload_hardware_benchmark(const benchmark::Hardware& hardware, bool is_published);
  QFuture<Client*> update_hardware_benchmark(const std::string& id, bool is_published);
  QFuture<std::vector<benchmark::Hardware>> get_benchmark_list(bool all);

  explicit Client(std::shared_ptr<impl::ClientContainer> container) : container_(std::move(container)) {}

 private:
  // get_request of method with params, then read(result) as the value.
  template <class T, class Read>
  QFuture<T> list(const std::string& method, const json& params, Read read);

  std::shared_ptr<impl::ClientContainer> container_;
};

}  // namespace lumidrex::network
