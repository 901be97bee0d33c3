#pragma once
// Update manager of camera profiles: the film scheme with the camera references refreshed at
// every check, the camera database, and the camera LUT folder.

#include <QFuture>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/catalogue/camera/ProfileStorage.h"
#include "lumidrex/updater/ProfilesManager.h"

namespace lumidrex::camera {

class UpdatesManager : public network::ProfilesManager {
 public:
  UpdatesManager(const std::string& api_url, const std::string& container_id, const std::string& client_key,
                 const std::string& client_name, const std::string& root_path,
                 std::uint64_t timeout = network::kFileTimeout);

  // login(check), set_user_info when check, get_camera_references written with
  // update_references (its Error rejects the check before the list is asked for), the camera
  // list; then the queue is replaced by the listed profiles that have to be downloaded
  // (update_decision, camera rules: a profile missing from the database, or stored unpublished,
  // is queued only when published or in test mode, and then as published). Resolves with a copy
  // of the queue, or rejects with the failed call's value (the queue keeps its content).
  QFuture<std::vector<ProfileInfo>> check_updates(bool check = true);
  // Downloads the queue; each arrived profile's entry takes the job's fields (vendor, model and
  // format stay the server's) and is written to the camera database before fetched is raised.
  RecordPointer update(const Attach& attach = {}) override;

  std::vector<ProfileInfo> get_updates() const;
  std::shared_ptr<platform::camera::ProfileStorage> get_storage() const;
  // "/LUTs/camera/<N>.clut", N the decimal FNV-1a 64-bit hash of the id.
  std::string get_profile_file(const std::string& id) const;
  std::string get_profiles_folder() const;

 private:
  std::shared_ptr<std::vector<ProfileInfo>> updates_ = std::make_shared<std::vector<ProfileInfo>>();
};

}  // namespace lumidrex::camera
