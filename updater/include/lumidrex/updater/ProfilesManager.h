#pragma once
// Base of the profile update managers (film, print, camera): the profile-server client, the
// file fetcher, and the update records of running download jobs.
//
// A manager's check compares the server's list with the kind's database and queues what has to
// be downloaded; its update downloads exactly the queue and writes each profile's row as soon
// as its file has arrived. The handlers of a running job hold what they use (queue, storage,
// record, fetcher), so a manager may be released while its job runs.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lumidrex/updater/Client.h"
#include "lumidrex/updater/Fetcher.h"

namespace lumidrex::network {

// Seconds allowed for the whole transfer of one profile file.
inline constexpr std::uint64_t kFileTimeout = 60;
// Database version that the checks look stored profiles up with.
inline constexpr int kCheckDbVersion = 1110;
// Present (whatever its value) when the manager is made: unpublished profiles count as published.
inline constexpr const char* kTestModeVariable = "LUMIDREX_TEST_MODE_PROFILES";

// What a check knows of the stored copy of a profile.
struct StoredProfileState {
  std::int32_t revision = 0;
  bool is_published = false;
  bool file_readable = false;  // the profile file can be read
};

// How a check treats a profile missing from the database: film and print queue it in every
// case, camera only when it is published or test mode is on.
enum class UnstoredRule { queue_always, queue_published };

// What a check does with the server's profile: nullopt when it is not queued, else the
// is_published value it is queued with.
std::optional<bool> update_decision(const ProfileInfoProtocol& server, const std::optional<StoredProfileState>& stored,
                                    bool test_mode, UnstoredRule rule);

class ProfilesManager {
 public:
  using Record = FetchRecord;
  using RecordPointer = std::shared_ptr<Record>;
  using Attach = Fetcher::Attach;

  ProfilesManager(const ProfilesManager&) = delete;
  ProfilesManager& operator=(const ProfilesManager&) = delete;
  virtual ~ProfilesManager() = default;

  // Starts a download job over the profiles that the last check queued and gives its update
  // record. attach runs on the calling thread before the job starts; every event then arrives
  // on the job's thread: started, progress, fetched (after the row was written) or error per
  // file, and complete once.
  virtual RecordPointer update(const Attach& attach = {}) = 0;

  Client::Pointer get_client() const { return client_; }
  Fetcher::Pointer get_fetcher() const { return fetcher_; }
  // The user container the client opened; empty when its id was refused.
  std::shared_ptr<platform::User> get_user() const { return client_->get_user(); }
  bool is_test_mode() const { return test_mode_; }
  // Update records whose job has not completed yet.
  std::size_t running_updates() const;
  // Tests only: roots trusted in place of the system's, by the client and the fetcher.
  void set_test_ca_file(const std::string& path);

 protected:
  ProfilesManager(const std::string& api_url, const std::string& container_id, const std::string& client_key,
                  const std::string& client_name, const std::string& root_path, std::uint64_t timeout);

  // login with check, then set_user_info when check is true. Throws the rejecting value.
  void login_step(bool check);

  // Starts the fetcher's job over list and relays its events to a new update record. store(P)
  // runs under the manager's mutex for every fetched profile and tells whether P was still
  // queued; only then is fetched raised on the record.
  RecordPointer start_update(Fetcher::List list, Fetcher::FolderFunction folder, Fetcher::FileFunction file,
                             std::function<bool(const ProfileInfoProtocol&)> store, const Attach& attach);

  // A file function over the names of the list's ids, worked out now, so that the job never
  // calls back into the manager.
  static Fetcher::FileFunction file_names(const Fetcher::List& list,
                                          const std::function<std::string(const std::string&)>& name_of);
  // A file name or folder of the client's container (relative names, absolute folders);
  // empty without a container.
  std::string lut_file(std::string (platform::User::*name)(const std::string&, bool) const,
                       const std::string& id) const;
  std::string lut_folder(std::string (platform::User::*folder)(bool) const) const;

  // The job list of a queue: the protocol fields of each entry.
  template <class Profile>
  static Fetcher::List job_list(const std::vector<Profile>& queue) {
    auto list = std::make_shared<std::vector<ProfileInfoProtocol>>();
    for (const auto& p : queue) list->push_back(static_cast<const ProfileInfoProtocol&>(p));
    return list;
  }

  // The store function of start_update over a queue: the first entry with P's id takes P's
  // protocol fields and is written with write(entry).
  template <class Profile, class Write>
  static std::function<bool(const ProfileInfoProtocol&)> store_into(std::shared_ptr<std::vector<Profile>> queue,
                                                                    Write write) {
    return [queue, write](const ProfileInfoProtocol& fetched) {
      const auto entry =
          std::find_if(queue->begin(), queue->end(), [&](const Profile& p) { return p.id == fetched.id; });
      if (entry == queue->end()) return false;
      static_cast<ProfileInfoProtocol&>(*entry) = fetched;
      write(*entry);
      return true;
    };
  }

  // start_update over a snapshot of queue: write(entry) stores an arrived profile's entry.
  template <class Profile, class Write>
  RecordPointer update_queue(const std::shared_ptr<std::vector<Profile>>& queue, Write write, const std::string& folder,
                             const std::function<std::string(const std::string&)>& name_of, const Attach& attach) {
    Fetcher::List list;
    {
      std::lock_guard lock(shared_->mutex);
      list = job_list(*queue);
    }
    return start_update(
        list, [folder] { return folder; }, file_names(list, name_of), store_into(queue, write), attach);
  }

  // Replaces queue with the server profiles that update_decision queues; lookup(S) gives the
  // stored state of S. Call under the mutex.
  template <class Profile, class Lookup>
  void compare(std::vector<Profile>& queue, const std::vector<Profile>& list, Lookup lookup, UnstoredRule rule) const {
    queue.clear();
    for (const auto& server : list) {
      if (!server.is_video_enabled) continue;
      if (const auto published = update_decision(server, lookup(server), test_mode_, rule)) {
        queue.push_back(server);
        queue.back().is_published = *published;
      }
    }
  }

  // Guards the running records and the derived manager's queue; shared with job handlers.
  struct Shared {
    std::mutex mutex;
    std::set<RecordPointer> running;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  Client::Pointer client_;
  Fetcher::Pointer fetcher_;
  bool test_mode_;
};

}  // namespace lumidrex::network
