/*
 * Holds what the profile managers share: the rule that decides whether a server profile is queued,
 * the login steps, and the wiring of a fetch to a Record that listeners watch. The state in
 * shared_ is guarded by its mutex and is held by the running jobs as well as by the manager.
 * Handlers change that state under the lock and notify listeners after letting it go.
 */
#include "lumidrex/updater/ProfilesManager.h"

#include <cstdlib>

namespace lumidrex::network {

// An empty result means there is nothing to do; otherwise the bool is the published state to act
// on. With revision 3 stored as published, server revision 4 gives true if published and, outside
// test mode, false if withdrawn. An older server revision with the same published state gives an
// empty result.
std::optional<bool> update_decision(const ProfileInfoProtocol& server, const std::optional<StoredProfileState>& stored,
                                    bool test_mode, UnstoredRule rule) {
  if (!server.is_video_enabled) return std::nullopt;
  const bool published = server.is_published || test_mode;
  if (!stored) {
    // Under this rule an unstored profile gets a decision even when unpublished, as false; other
    // rules leave it out.
    if (rule == UnstoredRule::queue_always) return published;
    return published ? std::optional<bool>(true) : std::nullopt;
  }
  if (!stored->file_readable) return server.is_published;
  if (stored->revision < server.revision || stored->is_published != server.is_published) return published;
  // Reached when the revision is not newer and the published states agree. Test mode thus offers
  // an unpublished profile again on every check.
  if (!stored->is_published && !server.is_published && test_mode) return true;
  return std::nullopt;
}

// Members are initialised in the order the class declares them, so client_ must be declared before
// fetcher_, which takes its user from it. Test mode depends on the variable being present: even an
// empty value turns it on.
ProfilesManager::ProfilesManager(const std::string& api_url, const std::string& container_id,
                                 const std::string& client_key, const std::string& client_name,
                                 const std::string& root_path, std::uint64_t timeout)
    : client_(Client::make(api_url, container_id, client_key, client_name, root_path, timeout)),
      fetcher_(Fetcher::make(client_->get_user(), timeout)),
      test_mode_(std::getenv(kTestModeVariable) != nullptr) {}

std::size_t ProfilesManager::running_updates() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->running.size();
}

void ProfilesManager::set_test_ca_file(const std::string& path) {
  client_->set_test_ca_file(path);
  fetcher_->set_test_ca_file(path);
}

// Blocks until the steps end. The user info is sent after the login has finished, and only when
// check is set.
void ProfilesManager::login_step(bool check) {
  client_->login(check).waitForFinished();
  if (check) client_->set_user_info().waitForFinished();
}

// Names are worked out now and kept in a shared map, so the returned function needs neither the
// list nor name_of later. For a repeated id the first name stays; an unknown id gives an empty
// string.
Fetcher::FileFunction ProfilesManager::file_names(const Fetcher::List& list,
                                                  const std::function<std::string(const std::string&)>& name_of) {
  auto names = std::make_shared<std::map<std::string, std::string>>();
  for (const auto& p : *list) names->emplace(p.id, name_of(p.id));
  return [names](const std::string& id) {
    const auto found = names->find(id);
    return found == names->end() ? std::string() : found->second;
  };
}

std::string ProfilesManager::lut_file(std::string (platform::User::*name)(const std::string&, bool) const,
                                      const std::string& id) const {
  const auto user = get_user();
  return user ? ((*user).*name)(id, true) : std::string();
}

std::string ProfilesManager::lut_folder(std::string (platform::User::*folder)(bool) const) const {
  const auto user = get_user();
  return user ? ((*user).*folder)(false) : std::string();
}

// Listeners are attached before the fetch starts so that they miss no early event. The outer
// lambda borrows local variables, so fetch has to call it before returning; the handlers inside
// hold copies and can outlive this call.
ProfilesManager::RecordPointer ProfilesManager::start_update(Fetcher::List list, Fetcher::FolderFunction folder,
                                                             Fetcher::FileFunction file,
                                                             std::function<bool(const ProfileInfoProtocol&)> store,
                                                             const Attach& attach) {
  auto record = std::make_shared<Record>();
  if (attach) attach(*record);
  auto shared = shared_;
  {
    std::lock_guard lock(shared->mutex);
    shared->running.insert(record);
  }
  fetcher_->fetch(std::move(list), std::move(folder), std::move(file), [&](FetchRecord& job) {
    job.on_progress([record](auto total_bytes, auto bytes_done, auto total_files, auto files_done) {
         record->raise_progress(total_bytes, bytes_done, total_files, files_done);
       })
        .on_started([record](const ProfileInfoProtocol& p) { record->raise_started(p); })
        .on_fetched([record, shared, store](const ProfileInfoProtocol& p) {
          bool queued = false;
          {
            std::lock_guard lock(shared->mutex);
            queued = store(p);
          }
          // Raised outside the lock, so a listener may call running_updates() without deadlock. A
          // profile that store turns down is not announced.
          if (queued) record->raise_fetched(p);
        })
        .on_error([record](const Error& e) { record->raise_error(e); })
        .on_complete([record, shared] {
          {
            std::lock_guard lock(shared->mutex);
            shared->running.erase(record);
          }
          // The record leaves the running set first, so a listener that counts updates no longer
          // sees this one.
          record->raise_complete();
        });
  });
  return record;
}

}  // namespace lumidrex::network
