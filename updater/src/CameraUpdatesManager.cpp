/*
 * Finds the camera profiles that differ from the server's and has them fetched. check_updates logs
 * in, refreshes the references, compares the server list with the database and the files on disk,
 * and leaves the result in updates_. update then hands that list to the shared queue with a
 * function that stores a profile's record. The mutex guards the list while it is compared or
 * copied.
 */
#include "lumidrex/updater/CameraUpdatesManager.h"

#include "lumidrex/core/Files.h"
#include "lumidrex/updater/HttpRpc.h"

namespace lumidrex::camera {

UpdatesManager::UpdatesManager(const std::string& api_url, const std::string& container_id,
                               const std::string& client_key, const std::string& client_name,
                               const std::string& root_path, std::uint64_t timeout)
    : ProfilesManager(api_url, container_id, client_key, client_name, root_path, timeout) {}

std::vector<ProfileInfo> UpdatesManager::get_updates() const {
  std::lock_guard lock(shared_->mutex);
  // The copy is made under the lock, so the caller can go through it while a later check changes
  // the list.
  return *updates_;
}

std::shared_ptr<platform::camera::ProfileStorage> UpdatesManager::get_storage() const {
  const auto user = get_user();
  return user ? user->get_camera_storage() : nullptr;
}

std::string UpdatesManager::get_profile_file(const std::string& id) const {
  return lut_file(&platform::User::get_camera_lut_file, id);
}

std::string UpdatesManager::get_profiles_folder() const { return lut_folder(&platform::User::get_camera_lut_dir); }

QFuture<std::vector<ProfileInfo>> UpdatesManager::check_updates(bool check) {
  using List = std::vector<ProfileInfo>;
  // The body captures check by reference, so it has to run before check_updates returns.
  return network::HttpRpc::execute<List>([&](QPromise<List>& promise) {
    login_step(check);
    // result() waits for the reply and rethrows a failed request, so the database is not touched
    // in that case.
    const auto references = client_->get_camera_references().result();
    const auto storage = get_storage();
    const auto user = get_user();
    if (!storage || !user) {
      return network::HttpRpc::reject(promise, Error(ErrorCode::failure, "The profile database is not open"));
    }
    if (const auto e = storage->update_references(references)) return network::HttpRpc::reject(promise, e);
    const auto list = client_->get_camera_profile_list().result();
    // No value means the database has no such profile. Otherwise the last field is true when the
    // file can be read (mode 4), so a record whose file has gone can be told from an intact one.
    const auto lookup = [&](const ProfileInfo& server) -> std::optional<network::StoredProfileState> {
      const auto stored = storage->get_profile(server.id, network::kCheckDbVersion);
      if (!stored) return std::nullopt;
      const auto path = user->get_container_dir() + get_profile_file(server.id);
      return network::StoredProfileState{stored->revision, stored->is_published, !check_file_access(path, 4)};
    };
    // Taken after both server requests, so get_updates does not wait for the network.
    std::lock_guard lock(shared_->mutex);
    compare(*updates_, list, lookup, network::UnstoredRule::queue_published);
    promise.addResult(*updates_);
  });
}

UpdatesManager::RecordPointer UpdatesManager::update(const Attach& attach) {
  auto storage = get_storage();
  // Holds the storage by value, which keeps it open for as long as the queue keeps the function.
  auto write = [storage](const ProfileInfo& profile) {
    if (storage) (void)storage->update_profile(profile);  // the storage logs its failures
  };
  return update_queue(
      updates_, write, get_profiles_folder(), [this](const std::string& id) { return get_profile_file(id); }, attach);
}

}  // namespace lumidrex::camera
