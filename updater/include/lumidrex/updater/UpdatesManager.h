#pragma once
// Update managers of film and print profiles: one shared scheme over the kind's client call,
// database, LUT folder and file names.

#include <QFuture>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/catalogue/film/ProfileStorage.h"
#include "lumidrex/updater/ProfilesManager.h"

namespace lumidrex::common::profile {

// What tells film and print apart: the client's list call, the database, and the LUT file
// names and folder in the user container.
struct ProfileKind {
  QFuture<std::vector<ProfileInfo>> (network::Client::*list)();
  std::shared_ptr<platform::film::ProfileStorage> (*storage)(const platform::User& user);
  std::string (platform::User::*file)(const std::string& id, bool relative) const;
  std::string (platform::User::*folder)(bool relative) const;
};

class UpdatesManager : public network::ProfilesManager {
 public:
  // Logs " *** Test mode is: ON" or "OFF".
  UpdatesManager(const ProfileKind& kind, const std::string& api_url, const std::string& container_id,
                 const std::string& client_key, const std::string& client_name, const std::string& root_path,
                 std::uint64_t timeout);

  // login(check), set_user_info when check, the kind's list; then the queue is replaced by the
  // listed profiles that have to be downloaded (update_decision, film rules), in server order.
  // Resolves with a copy of the queue, or rejects with the failed call's value unchanged (the
  // queue then keeps its content). A profile whose stored file cannot be read is logged.
  QFuture<std::vector<ProfileInfo>> check_updates(bool check = true);
  // Downloads the queue; each arrived profile's entry takes the job's fields (local_path the
  // relative file name) and is written to the kind's database before fetched is raised.
  RecordPointer update(const Attach& attach = {}) override;

  // A copy of the queue of the last check.
  std::vector<ProfileInfo> get_updates() const;

  virtual QFuture<std::vector<ProfileInfo>> get_profile_list();
  // The kind's database in the client's container; empty when there is none.
  virtual std::shared_ptr<platform::film::ProfileStorage> get_storage() const;
  // File name of a profile id relative to the container folder: "/LUTs/<kind>/<N>.mlut", N the
  // decimal FNV-1a 64-bit hash of the id.
  virtual std::string get_profile_file(const std::string& id) const;
  // Absolute LUT folder of the kind.
  virtual std::string get_profiles_folder() const;

 private:
  ProfileKind kind_;
  std::shared_ptr<std::vector<ProfileInfo>> updates_ = std::make_shared<std::vector<ProfileInfo>>();
};

extern const ProfileKind film_kind;
extern const ProfileKind print_kind;

}  // namespace lumidrex::common::profile

namespace lumidrex::film {

class UpdatesManager : public common::profile::UpdatesManager {
 public:
  UpdatesManager(const std::string& api_url, const std::string& container_id, const std::string& client_key,
                 const std::string& client_name, const std::string& root_path,
                 std::uint64_t timeout = network::kFileTimeout)
      : common::profile::UpdatesManager(common::profile::film_kind, api_url, container_id, client_key, client_name,
                                        root_path, timeout) {}
};

}  // namespace lumidrex::film

namespace lumidrex::print {

class UpdatesManager : public common::profile::UpdatesManager {
 public:
  UpdatesManager(const std::string& api_url, const std::string& container_id, const std::string& client_key,
                 const std::string& client_name, const std::string& root_path,
                 std::uint64_t timeout = network::kFileTimeout)
      : common::profile::UpdatesManager(common::profile::print_kind, api_url, container_id, client_key, client_name,
                                        root_path, timeout) {}
};

}  // namespace lumidrex::print
