#pragma once
// The profile storages of the user container, and the call that plugs them into it.

#include "lumidrex/user/camera/ProfileStorage.h"
#include "lumidrex/user/film/ProfileStorage.h"

namespace lumidrex::platform {

// Installs the makers of the camera, film and print storages, so that every platform::User
// built afterwards holds real storages. Programs and tests call it once at start-up.
void install_profile_storages();

}  // namespace lumidrex::platform
