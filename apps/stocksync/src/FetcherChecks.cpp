// The store's login, checks and downloads.
#include <filesystem>

#include "KindInfo.h"
#include "Settle.h"
#include "lumidrex/catalogue/XmpLutFile.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/stocksync/FetcherState.h"

namespace lumidrex::platform::fetcher {
namespace {

// Used as the valid check of films and prints. A file the reader rejects fails, and so does one
// with a single empty payload among several good ones.
bool holds_film_data(const std::string& path, const std::string& cache_dir) {
  const auto lut = platform::read_mlut_xmp(path, cache_dir, true);
  if (!lut) return false;
  for (const auto& payload : lut->get_payloads()) {
    if (payload.empty()) return false;
  }
  return true;
}

// Camera files are judged by their first payload only. The emptiness test of the list has to stay
// ahead of front(), which is undefined on an empty list.
bool holds_camera_data(const std::string& path, const std::string& cache_dir) {
  const auto lut = platform::read_clut_xmp(path, cache_dir, true);
  return lut && !lut->get_payloads().empty() && !lut->get_payloads().front().empty();
}

}  // namespace

// The shared templates check_kind, fetch_kind and verify_kind take all their differences from
// these three tables. The entries are pointers to members, so one template can publish to the
// film, print or camera signal without branching. Designated initializers must keep the order in
// which KindInfo declares its fields. The extern declarations in KindInfo.h give these constants
// external linkage, which FetcherVerify.cpp relies on.
const KindInfo kFilms = {.check = kind_check_films,
                         .fetch = kind_fetch_films,
                         .verify = kind_verify_films,
                         .progress = &state::film_progress,
                         .profiles = &state::film_profiles,
                         .plural = "films",
                         .singular = "film",
                         .title = "Film",
                         .verify_title = "Film",
                         .id_in_download = true,
                         .id_in_verify = false,
                         .cache_dir = &platform::User::get_film_lut_cache_dir,
                         .valid = &holds_film_data};
// Print files are validated by the same function as films, and their captions carry no id even in
// test mode. verify_title differs from title here, so the summary after a failed verification
// speaks of "Print Media" while the log lines say "Print".
const KindInfo kPrints = {.check = kind_check_prints,
                          .fetch = kind_fetch_prints,
                          .verify = kind_verify_prints,
                          .progress = &state::print_progress,
                          .profiles = &state::print_profiles,
                          .plural = "prints",
                          .singular = "print",
                          .title = "Print",
                          .verify_title = "Print Media",
                          .id_in_download = false,
                          .id_in_verify = false,
                          .cache_dir = &platform::User::get_print_lut_cache_dir,
                          .valid = &holds_film_data};
// The only kind that adds the id to the captions of its verification records as well as its
// download records, and the only one with its own validity check.
const KindInfo kCameras = {.check = kind_check_cameras,
                           .fetch = kind_fetch_cameras,
                           .verify = kind_verify_cameras,
                           .progress = &state::camera_progress,
                           .profiles = &state::camera_profiles,
                           .plural = "cameras",
                           .singular = "camera",
                           .title = "Camera",
                           .verify_title = "Camera",
                           .id_in_download = true,
                           .id_in_verify = true,
                           .cache_dir = &platform::User::get_camera_lut_cache_dir,
                           .valid = &holds_camera_data};

// A null storage gives an empty list, so callers that only need the count get 0 without a test of
// their own.
std::vector<std::string> storage_ids(platform::film::ProfileStorage* storage) {
  return storage ? storage->get_profile_ids() : std::vector<std::string>();
}

// The ids are copied out, so the list stays usable while the storage is queried again for each id,
// as verify_kind does.
std::vector<std::string> storage_ids(platform::camera::ProfileStorage* storage) {
  std::vector<std::string> ids;
  if (storage) {
    for (const auto& profile : storage->get_profiles()) ids.push_back(profile.id);
  }
  return ids;
}

namespace {

const Error kNoManager(ErrorCode::internal_error, "Update manager has been failed");

}  // namespace

// Runs on a login request and ends by pushing a finished login, which handle_action turns into the
// checks of the enabled kinds. That happens after a failed login too: the failure is reported, and
// the checks are still requested. If one of the managers is null, the method returns before that
// point and no check is requested.
void state::login() {
  if (!film_manager_ || !print_manager_ || !camera_manager_) return push_error(kNoManager);
  const auto client = film_manager_->get_client();
  Error failure;
  // The user info is only requested after a successful login, so failure holds the error of the
  // first step that went wrong and stays empty when both succeed.
  if (const auto logged_in = impl::settle(client->login(true)); !logged_in) {
    failure = logged_in.error();
  } else if (const auto info = impl::settle(client->set_user_info()); !info) {
    failure = info.error();
  }
  if (failure) {
    log_error(true, "Login error[%i]: %s", failure.value(), failure.message().c_str());
    // This one code is written to the log but not published, so it neither opens an error box nor
    // produces a failed login action.
    if (failure.value() != -40001) {
      push_failure(failure, {kind_login});
    }
  }
  log_info("Login finally");
  push_action(action_finished, kind_login, 0);
}

// Fills the given update list, which belongs to the store and is read later by fetch_kind for the
// same kind. The fetch is requested from here, after the list has been assigned, so it finds the
// result of this check. On failure the list keeps its former content and no fetch is requested,
// which ends the chain for this kind.
template <class Manager, class Profile>
void state::check_kind(Manager* manager, std::vector<Profile>& updates, const KindInfo& kind) {
  log_info("Start checking updates %s ...", kind.plural);
  // Starting out as an error lets a null manager take the same failure branch as a check that went
  // wrong.
  expected<std::vector<Profile>> list = unexpected(kNoManager);
  if (manager) list = impl::settle(manager->check_updates(false));
  if (list) {
    updates = std::move(*list);
    // The count travels as the value of the action: ProgressWidget shows it, and 0 makes it show
    // "Up to date".
    push_action(action_finished, kind.check, updates.size());
    // Requested even when there are no updates, since the fetch step is what leads on to the
    // verification of the files already stored.
    dispatch(kind.fetch, 0);
  } else {
    const auto& e = list.error();
    log_error(true, "%s Profiles check update error[%i]: %s", kind.title, e.value(), e.message().c_str());
    push_failure(e, {kind.check});
  }
  log_info("Checking %s profiles finished ...", kind.singular);
}

void state::check_update_films() { check_kind(film_manager_.get(), film_updates, kFilms); }
void state::check_update_prints() { check_kind(print_manager_.get(), print_updates, kPrints); }
void state::check_update_cameras() { check_kind(camera_manager_.get(), camera_updates, kCameras); }

// Common end of a fetch, with or without downloads; manager must not be null. The finished fetch
// is pushed before the verify request, so the widget shows "Update Complete" first and then
// replaces it with the number of stored profiles carried by the request.
template <class Manager>
void state::finish_fetch(Manager* manager, const KindInfo& kind) {
  push_action(action_finished, kind.fetch, 0);
  publish(kind.progress, progress_t{100});
  dispatch(kind.verify, storage_ids(manager->get_storage().get()).size());
}

template <class Manager, class Profile>
void state::fetch_kind(Manager* manager, const std::vector<Profile>& updates, const KindInfo& kind) {
  if (!manager) {
    return push_failure(kNoManager, {kind.fetch});
  }
  // With nothing to download the kind goes straight to verification, and in_flight_ is left alone
  // because no callback will follow.
  if (updates.empty()) return finish_fetch(manager, kind);
  const auto user = manager->get_user();
  const std::string container = user ? user->get_container_dir() : std::string();
  // Counted before update() is called, so the destructor cannot see zero while callbacks that use
  // this store are still to come. on_complete takes the count back.
  ++in_flight_;
  // The callbacks outlive this call, so container is captured by value. kind may be captured by
  // reference because it is one of the namespace-scope tables.
  manager->update([this, manager, &kind, container](network::FetchRecord& record) {
    record
        .on_progress([this, &kind](std::uint64_t total_bytes, std::uint64_t bytes_done, std::uint64_t, std::uint64_t) {
          publish(kind.progress, progress_t{percent_of(bytes_done, total_bytes)});
        })
        .on_started([this, manager, &kind, container](const network::ProfileInfoProtocol& p) {
          // The new file is validated afresh by the verification.
          std::error_code ec;
          // verify_files_md5 skips the validity check when the stored digest matches the file.
          // Removing the digest forces that check for the new download. A digest file that does
          // not exist is normal for a new profile, hence the ignored error code.
          if (!container.empty()) std::filesystem::remove(container + manager->get_profile_file(p.id) + ".md5", ec);
          publish(kind.profiles,
                  profile_info_t{profile_pending, p.id, record_caption(p.id, p.caption, kind.id_in_download)});
        })
        .on_fetched([this, &kind](const network::ProfileInfoProtocol& p) {
          publish(kind.profiles,
                  profile_info_t{profile_fetched, p.id, record_caption(p.id, p.caption, kind.id_in_download)});
        })
        .on_error([this, &kind](const Error& e) {
          log_error(true, "%s Profiles update error[%i]: %s", kind.title, e.value(), e.message().c_str());
          push_failure(e, {kind.fetch});
        })
        .on_complete([this, manager, &kind] {
          finish_fetch(manager, kind);
          // Last on purpose: once the count drops to zero the destructor may go on, so nothing
          // after this may touch the store.
          --in_flight_;
        });
  });
}

void state::fetch_films() { fetch_kind(film_manager_.get(), film_updates, kFilms); }
void state::fetch_prints() { fetch_kind(print_manager_.get(), print_updates, kPrints); }
void state::fetch_cameras() { fetch_kind(camera_manager_.get(), camera_updates, kCameras); }

}  // namespace lumidrex::platform::fetcher
