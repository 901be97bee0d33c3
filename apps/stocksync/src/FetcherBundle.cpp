// The store's bundle route: one archive replaces login, checks and downloads.
#include <cstdio>

#include "KindInfo.h"
#include "Settle.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/stocksync/FetcherState.h"
#include "lumidrex/updater/Https.h"

namespace lumidrex::platform::fetcher {
namespace {

void print_line(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// Counts the work of another thread that still calls the store.
class InFlight {
 public:
  explicit InFlight(std::atomic<int>& count) : count_(count) {}
  ~InFlight() { --count_; }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;

 private:
  std::atomic<int>& count_;
};

}  // namespace

void state::download_profiles_bundle() {
  const auto user = camera_manager_ ? camera_manager_->get_user() : nullptr;
  const auto base = user ? user->get_preference(rest_url_key) : expected<json>(json());
  if (!base || !base->is_string() || base->get<std::string>().empty()) {
    // Without an address nothing would ever happen: the user is told instead.
    return push_error(Error(ErrorCode::invalid_data,
                            format_error("The profiles bundle address (preference %s) is not set", rest_url_key)));
  }
  print_line("url: " + network::address_for_log(base->get<std::string>()));
  const auto url = common::profile::bundle_url(base->get<std::string>());

  auto bundle_user = platform::User::create(container_id_, root_path_, 0);
  bundle_manager_ =
      std::make_shared<common::profile::BundleUpdatesManager>(url, bundle_user ? *bundle_user : nullptr, std::string());
  if (!test_ca_file_.empty()) {
    common::profile::BundleDownloadOptions options;
    options.ca_file = test_ca_file_;
    bundle_manager_->set_download_options(options);
  }

  // The credential is the access token of a login of the camera manager's client.
  const auto client = camera_manager_->get_client();
  if (const auto logged_in = impl::settle(client->login(true)); !logged_in) return push_error(logged_in.error());
  if (client->get_access_token().empty()) {
    return push_error(Error(ErrorCode::forbidden, "The profile server gave no access token"));
  }
  bundle_manager_->set_token(client->get_access_token());

  // The rest runs on the download's thread.
  ++in_flight_;
  auto manager = bundle_manager_;
  manager->download([this](float percent) { publish(&state::bundle_progress, progress_t{truncate_percent(percent)}); },
                    [this, manager, user](expected<std::string> path) mutable {
                      const InFlight done(in_flight_);
                      // Released before the count drops: the store may be destroyed right after.
                      const auto bundle = std::move(manager);
                      const auto container = std::move(user);
                      if (!path) return push_error(path.error());
                      print_line("Completed with: " + *path);
                      if (auto e = impl::settle(bundle->update_container(*path))) return push_error(e);
                      print_line("Updated container");
                      verify_installed_bundle(container);
                    });
}

void state::verify_installed_bundle(const std::shared_ptr<platform::User>& user) {
  const platform::User& copy = *user;
  dispatch(kind_verify_films, storage_ids(copy.get_film_storage().get()).size());
  dispatch(kind_verify_prints, storage_ids(copy.get_print_storage().get()).size());
  dispatch(kind_verify_cameras, storage_ids(copy.get_camera_storage().get()).size());
}

}  // namespace lumidrex::platform::fetcher
