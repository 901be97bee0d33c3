/*
 * Runs the update of film, print and camera profiles as a chain of queued actions on a worker
 * thread. Opening a container builds the managers and requests either the login or the bundle
 * download. Each request is carried out by one method, which publishes its outcome and requests
 * the next step, from check to fetch to verify. Widgets observe the same signals, so requests,
 * results and errors reach them in the order they were published. The handler is connected in
 * run(), and the worker thread starts there too, so work queued earlier by open_container waits
 * until then.
 */
#include "lumidrex/stocksync/FetcherState.h"

#include <unistd.h>

#include <QMetaObject>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "KindInfo.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/updater/Fetcher.h"
#include "lumidrex/updater/ProfilesBundle.h"
#include "lumidrex/updater/ProfilesManager.h"
#include "lumidrex/updater/Settings.h"

namespace lumidrex {

// Films and cameras together give 2. FetcherWidget compares the result with the number of kinds
// that have ended, so every kind that can be enabled has to be counted here.
int count_kinds(fetcher_mask_mode mask) {
  return ((mask & fetcher_mask_films) ? 1 : 0) + ((mask & fetcher_mask_prints) ? 1 : 0) +
         ((mask & fetcher_mask_cameras) ? 1 : 0);
}

}  // namespace lumidrex

namespace lumidrex::platform::fetcher {
namespace {

// A temporary file of a download that was cut off is removed by the next start once it has
// been left alone this long, far beyond the time limit of one file.
constexpr std::chrono::seconds kStaleDownloadAge{120};

}  // namespace

// Recursive because push_failure holds it while calling push_error and push_action, whose
// publishing takes it again on the same thread.
std::recursive_mutex& handoff_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

state& state::instance() {
  static state store;
  return store;
}

// Queued connections copy their arguments into events, which requires the record types to be
// registered with Qt. Moving worker_ makes every functor that uses it as context run on thread_
// instead of the thread that emitted the signal.
state::state() {
  qRegisterMetaType<action_t>();
  qRegisterMetaType<error_t>();
  qRegisterMetaType<progress_t>();
  qRegisterMetaType<profile_info_t>();
  thread_.setObjectName(QStringLiteral("fetcher actions"));
  worker_.moveToThread(&thread_);
}

// Download callbacks capture this, so they have to finish before anything is torn down. Only then
// is the event loop told to quit and the thread joined.
state::~state() {
  while (in_flight_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  thread_.quit();
  thread_.wait();
  handoff_fence();  // after the handler's last pass: its connection is released now
}

// Only the first call has an effect; a later one with another mask changes nothing.
void state::run(fetcher_mask_mode mask) {
  if (running_) return;
  running_ = true;
  mask_ = mask;
  // The presence of the variable is enough, even with an empty value.
  test_mode_ = std::getenv(network::kTestModeVariable) != nullptr;
  connect(
      this, &state::actions, &worker_,
      [this, mask](const action_t& action) {
        handoff_fence();
        handle_action(action, mask);
        handoff_fence();
      },
      Qt::QueuedConnection);
  // Started last, so the worker finds mask_, test_mode_ and the action connection in place when it
  // handles its first event.
  thread_.start();
}

// Returns at once; the real work happens in on_container on the worker thread. The strings are
// captured by value because the caller's may be gone by then.
void state::open_container(const std::string& container_id, const std::string& root_path) {
  std::lock_guard lock(handoff_mutex());
  QMetaObject::invokeMethod(
      &worker_,
      [this, container_id, root_path] {
        handoff_fence();
        on_container(container_id, root_path);
        handoff_fence();
      },
      Qt::QueuedConnection);
}

void state::dispatch(std::int32_t kind, std::uint64_t value) { push_action(action_request, kind, value); }

// Leaves without running static destructors, so the destructor of the store does not hold up the
// exit while a download is in flight. Since _exit does not flush stdio buffers, that is done
// first.
void state::quit(int status) {
  std::fflush(nullptr);
  ::_exit(status);
}

void state::push_error(const Error& error, const std::string& title) { publish(&state::errors, error_t{title, error}); }

void state::push_action(std::int32_t type, std::int32_t kind, std::uint64_t value) {
  publish(&state::actions, action_t{type, kind, value});
}

// The error goes out before the failed actions because ProgressWidget remembers the last error and
// shows its text when the failed check arrives. The other order would show an older message.
void state::push_failure(const Error& error, const std::vector<std::int32_t>& kinds) {
  std::lock_guard lock(handoff_mutex());  // held by every publisher: nothing comes between
  push_error(error);
  for (const std::int32_t kind : kinds) push_action(action_failed, kind, 0);
}

void state::on_container(const std::string& container_id, const std::string& root_path) {
  container_id_ = container_id;
  root_path_ = root_path;
  // Folders of a bundle update that a killed StockSync left; those of a running one stay.
  if (const auto removed = common::profile::remove_stale_bundle_folders()) {
    log_info(" **** fetcher::state::on_container: removed %zu stale bundle folders", removed);
  }
  const auto settings = network::read_deployment_settings();
  if (!settings) {
    log_error(true, " **** fetcher::state::on_container: deployment settings: %s", settings.error().message().c_str());
    // Without a server nothing can be checked: the check of every enabled kind ends here.
    std::vector<std::int32_t> checks{kind_check_films};
    if (mask_ & fetcher_mask_prints) checks.push_back(kind_check_prints);
    if (mask_ & fetcher_mask_cameras) checks.push_back(kind_check_cameras);
    return push_failure(settings.error(), checks);
  }
  // The manager type is deduced from the unique_ptr passed in, so the three managers are built
  // with identical settings.
  const auto make = [&](auto& manager) {
    using Manager = typename std::remove_reference_t<decltype(manager)>::element_type;
    manager = std::make_unique<Manager>(settings->api_url, container_id, settings->client_key, kClientName, root_path,
                                        kClientTimeout);
    if (!test_ca_file_.empty()) manager->set_test_ca_file(test_ca_file_);
  };
  make(print_manager_);
  make(film_manager_);
  make(camera_manager_);

  const auto user = camera_manager_->get_user();
  if (user) {
    for (const auto& folder :
         {user->get_film_lut_dir(false), user->get_print_lut_dir(false), user->get_camera_lut_dir(false)}) {
      network::remove_stale_downloads(folder, kStaleDownloadAge);
    }
  }
  const auto bundle = user ? user->get_preference(kUseProfileBundleKey) : expected<json>(json());
  // The type is tested before the value is read, since get<bool> throws on other JSON types. A
  // missing user, a failed read, or a preference stored as the text "true" all lead to the normal
  // login.
  const bool bundle_route = bundle && bundle->is_boolean() && bundle->get<bool>();
  dispatch(bundle_route ? kind_profiles_bundle : kind_login, 0);
}

// Runs on the worker thread for every published action, including those the store publishes about
// its own progress. Of the results only a finished login is acted on, as the other steps request
// their successor themselves.
void state::handle_action(const action_t& action, fetcher_mask_mode mask) {
  if (action.type == action_finished && action.kind == kind_login) {
    log_info("Start checking updates...");
    if (mask & fetcher_mask_cameras) dispatch(kind_check_cameras, 0);
    if (mask & fetcher_mask_films) dispatch(kind_check_films, 0);
    if (mask & fetcher_mask_prints) dispatch(kind_check_prints, 0);
    return;
  }
  if (action.type != action_request) return;
  switch (action.kind) {
    case kind_login:
      return login();
    case kind_check_films:
      return check_update_films();
    case kind_check_prints:
      return check_update_prints();
    case kind_check_cameras:
      return check_update_cameras();
    case kind_fetch_films:
      return fetch_films();
    case kind_fetch_prints:
      return fetch_prints();
    case kind_fetch_cameras:
      return fetch_cameras();
    case kind_verify_films:
      return verify_film_files();
    case kind_verify_prints:
      return verify_print_files();
    case kind_verify_cameras:
      return verify_camera_files();
    case kind_profiles_bundle:
      return download_profiles_bundle();
    default:
      return;
  }
}

// In test mode, caption "Gold" with id "a1" becomes "Gold (a1)" when with_id is set; otherwise the
// caption is returned unchanged.
std::string state::record_caption(const std::string& id, const std::string& caption, bool with_id) const {
  return test_mode_ && with_id ? caption + " (" + id + ")" : caption;
}

}  // namespace lumidrex::platform::fetcher
