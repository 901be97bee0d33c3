/*
 * Connects the camera, film and print profile databases to the user container: it registers one
 * maker for each kind of storage and opens a user that must hold all three.
 */
#include "lumidrex/catalogue/ProfileStorages.h"

#include <memory>

#include "lumidrex/core/ProfileStorages.h"

namespace lumidrex::platform {

void install_profile_storages() {
  ProfileStorageMakers makers;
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

expected<std::shared_ptr<User>> open_user(const std::string& container_id, int mode) {
  // Has to run before User::create, so that the makers are in place when the user is built.
  install_profile_storages();
  auto user = User::create(container_id, mode);
  if (!user) return user;
  // One absent storage is enough to refuse the user; the caller gets internal_error.
  if (!(*user)->get_camera_storage() || !(*user)->get_film_storage() || !(*user)->get_print_storage()) {
    return unexpected(Error(ErrorCode::internal_error,
                            format_error("container %s holds no profile storages", container_id.c_str())));
  }
  return user;
}

}  // namespace lumidrex::platform
