#pragma once
// The three profile storages that a user container holds, seen from the container.
//
// The storage classes belong to the profile library, which builds on this one, so the
// container only knows their names. The profile library installs one maker per kind with
// set_profile_storage_makers() at start-up; every platform::User built afterwards asks the
// makers for its storages. With no maker installed for a kind, the container holds none
// of that kind (an empty pointer).

#include <functional>
#include <memory>
#include <string>

namespace lumidrex::platform {

namespace camera {
class ProfileStorage;
}
namespace film {
class ProfileStorage;
}
namespace print {
class ProfileStorage;
}

// Each maker takes the container folder and the read-only flag of its kind and must not
// throw: a storage that fails to open logs its failure and is handed out all the same.
struct ProfileStorageMakers {
  std::function<std::shared_ptr<camera::ProfileStorage>(const std::string& container_dir, bool read_only)> camera;
  std::function<std::shared_ptr<film::ProfileStorage>(const std::string& container_dir, bool read_only)> film;
  std::function<std::shared_ptr<print::ProfileStorage>(const std::string& container_dir, bool read_only)> print;
};

// Replaces the process-wide makers. Containers built earlier keep the storages they have.
void set_profile_storage_makers(ProfileStorageMakers makers);
// A copy of the installed makers.
ProfileStorageMakers profile_storage_makers();

}  // namespace lumidrex::platform
