/*
 * Checks for and fetches updates of one kind of profile, film or print, with the same code for
 * both. A ProfileKind supplies the member functions that differ: the list request, the storage,
 * the file name and the folder. check_updates compares the server's list with the storage and
 * fills the shared queue, which update then works through.
 */
#include "lumidrex/updater/UpdatesManager.h"

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/updater/HttpRpc.h"

namespace lumidrex::common::profile {

const ProfileKind film_kind = {&network::Client::get_film_profile_list,
                               [](const platform::User& user) { return user.get_film_storage(); },
                               &platform::User::get_film_lut_file, &platform::User::get_film_lut_dir};

// Same order of entries as film_kind.
const ProfileKind print_kind = {&network::Client::get_print_profile_list,
                                [](const platform::User& user) -> std::shared_ptr<platform::film::ProfileStorage> {
                                  // The lambda states its return type so that the print storage
                                  // converts to the pointer type that both kinds use.
                                  return user.get_print_storage();
                                },
                                &platform::User::get_print_lut_file, &platform::User::get_print_lut_dir};

UpdatesManager::UpdatesManager(const ProfileKind& kind, const std::string& api_url, const std::string& container_id,
                               const std::string& client_key, const std::string& client_name,
                               const std::string& root_path, std::uint64_t timeout)
    : ProfilesManager(api_url, container_id, client_key, client_name, root_path, timeout), kind_(kind) {
  log_info(" *** Test mode is: %s", test_mode_ ? "ON" : "OFF");
}

// Returns a copy made under the lock, so the caller can walk it while handlers change the queue.
std::vector<ProfileInfo> UpdatesManager::get_updates() const {
  std::lock_guard lock(shared_->mutex);
  return *updates_;
}

// Login comes first, then the list, and both are waited for before the mutex is taken, so
// get_updates() is not held up by the network. Without an open storage or a user the promise is
// rejected and the queue stays as it was.
QFuture<std::vector<ProfileInfo>> UpdatesManager::check_updates(bool check) {
  using List = std::vector<ProfileInfo>;
  return network::HttpRpc::execute<List>([&](QPromise<List>& promise) {
    login_step(check);
    const auto list = get_profile_list().result();
    const auto storage = get_storage();
    const auto user = get_user();
    if (!storage || !user) {
      return network::HttpRpc::reject(promise, Error(ErrorCode::failure, "The profile database is not open"));
    }
    // Describes the stored copy for update_decision; an empty result means the profile is not in
    // the storage.
    const auto lookup = [&](const ProfileInfo& server) -> std::optional<network::StoredProfileState> {
      const auto stored = storage->get_profile(server.id, network::kCheckDbVersion);
      if (!stored) return std::nullopt;
      network::StoredProfileState state{stored->revision, stored->is_published, true};
      // Joined as plain text with no separator added, so one of the two parts has to bring it.
      const auto path = user->get_container_dir() + get_profile_file(server.id);
      // An unreadable file does not end the check. It is logged and marked, and the profile is
      // then queued even at an unchanged revision, provided its video is enabled.
      if (const auto e = check_file_access(path, 4)) {
        log_error(true, "UpdatesManager profile: %s error: %s", path.c_str(), e.message().c_str());
        state.file_readable = false;
      }
      return state;
    };
    // Held over the comparison and the copy into the promise, so the result matches the queue at
    // one moment. The lookup runs under this lock and must not take it again.
    std::lock_guard lock(shared_->mutex);
    compare(*updates_, list, lookup, network::UnstoredRule::queue_always);
    promise.addResult(*updates_);
  });
}

// The write function holds its own reference to the storage, which keeps it alive for as long as
// that function exists. Without a storage it does nothing. The file name function uses this
// manager and is valid only while the manager lives.
UpdatesManager::RecordPointer UpdatesManager::update(const Attach& attach) {
  auto storage = get_storage();
  auto write = [storage](const ProfileInfo& profile) {
    if (storage) (void)storage->update_profile(profile, false);  // the storage logs its failures
  };
  return update_queue(
      updates_, write, get_profiles_folder(), [this](const std::string& id) { return get_profile_file(id); }, attach);
}

QFuture<std::vector<ProfileInfo>> UpdatesManager::get_profile_list() { return ((*client_).*kind_.list)(); }

// Null when there is no user; callers have to test for it.
std::shared_ptr<platform::film::ProfileStorage> UpdatesManager::get_storage() const {
  const auto user = get_user();
  return user ? kind_.storage(*user) : nullptr;
}

std::string UpdatesManager::get_profile_file(const std::string& id) const { return lut_file(kind_.file, id); }

std::string UpdatesManager::get_profiles_folder() const { return lut_folder(kind_.folder); }

}  // namespace lumidrex::common::profile
