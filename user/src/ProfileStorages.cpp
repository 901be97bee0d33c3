/*
 * Registers factories for the camera, film and print storages, each building a shared storage from
 * a directory and a read-only flag.
 */
#include "lumidrex/user/ProfileStorages.h"

#include <memory>

#include "lumidrex/core/ProfileStorages.h"

namespace lumidrex::platform {

void install_profile_storages() {
  ProfileStorageMakers makers;
  // Captures nothing, so the maker stays usable after this function returns.
  makers.camera = [](const std::string& dir, bool read_only) {
    return std::make_shared<camera::ProfileStorage>(dir, read_only);
  };
  makers.film = [](const std::string& dir, bool read_only) {
    return std::make_shared<film::ProfileStorage>(dir, read_only);
  };
  makers.print = [](const std::string& dir, bool read_only) {
    return std::make_shared<print::ProfileStorage>(dir, read_only);
  };
  set_profile_storage_makers(std::move(makers));
}

}  // namespace lumidrex::platform
