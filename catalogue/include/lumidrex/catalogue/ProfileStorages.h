#pragma once
// The profile storages of the user container, and the call that plugs them into it.

#include <memory>
#include <string>

#include "lumidrex/catalogue/camera/ProfileStorage.h"
#include "lumidrex/catalogue/film/ProfileStorage.h"
#include "lumidrex/core/User.h"

namespace lumidrex::platform {

// Installs the makers of the camera, film and print storages, so that every platform::User
// built afterwards holds real storages. Programs and tests call it once at start-up.
void install_profile_storages();

// A program's start-up: installs the makers and opens the container. 605 when the container
// id is refused; 500 when the container does not hold its three storages.
expected<std::shared_ptr<User>> open_user(const std::string& container_id, int mode);

}  // namespace lumidrex::platform
