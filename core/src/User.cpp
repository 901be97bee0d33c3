/*
 * Extends a user container with camera, film and print profile storages and names the folders and
 * files of its LUTs. The storages come from maker functions kept in one process-wide,
 * mutex-guarded record, so the makers have to be set before a User is constructed; later changes
 * don't reach existing users. The LUT paths are built from the container folder, a fixed suffix
 * and a hash of the profile id.
 */
#include "lumidrex/core/User.h"

#include <mutex>
#include <stdexcept>

#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"

namespace lumidrex::platform {
namespace {

struct Makers {
  std::mutex mutex;
  ProfileStorageMakers makers;
};

Makers& makers() {
  // A local static is built on first use, so makers can be set during static initialisation of
  // other code.
  static Makers instance;
  return instance;
}

}  // namespace

void set_profile_storage_makers(ProfileStorageMakers m) {
  auto& instance = makers();
  std::lock_guard lock(instance.mutex);
  instance.makers = std::move(m);
}

// Returns a copy, so the makers later run without the mutex held.
ProfileStorageMakers profile_storage_makers() {
  auto& instance = makers();
  std::lock_guard lock(instance.mutex);
  return instance.makers;
}

User::User(const std::string& container_id, int mode) : UserHolder(container_id, mode) { make_storages(); }

User::User(const std::string& container_id, const std::string& tag, int mode) : UserHolder(container_id, tag, mode) {
  make_storages();
}

expected<std::shared_ptr<User>> User::create(const std::string& container_id, int mode) {
  return create(container_id, std::string(), mode);
}

expected<std::shared_ptr<User>> User::create(const std::string& container_id, const std::string& tag, int mode) {
  // The base constructor throws on a refused id; checking first turns that case into a returned
  // error.
  if (auto e = check_container_id(container_id)) return unexpected(e);
  return std::make_shared<User>(container_id, tag, mode);
}

// Runs in the constructor body because it needs the folder and mode that the base class has set up
// by then. A maker that isn't set leaves its storage empty.
void User::make_storages() {
  const auto m = profile_storage_makers();
  const auto& dir = get_container_dir();
  if (m.camera) camera_storage_ = m.camera(dir, (get_mode() & cameras_read_only) != 0);
  if (m.film) film_storage_ = m.film(dir, (get_mode() & profiles_read_only) != 0);
  if (m.print) print_storage_ = m.print(dir, (get_mode() & profiles_read_only) != 0);
  // A container always holds its three storages once the profile library is installed.
  std::string missing;
  for (const auto& [present, kind] : {std::pair{static_cast<bool>(camera_storage_), "camera"},
                                      std::pair{static_cast<bool>(film_storage_), "film"},
                                      std::pair{static_cast<bool>(print_storage_), "print"}}) {
    if (!present) missing += missing.empty() ? kind : std::string(", ") + kind;
  }
  // The condition comes first: the message is meant for a non-empty list, such as "film, print".
  // Construction goes on either way.
  log_error(!missing.empty(), " **** platform::User Error: container %s holds no %s profile storage: "
            "it was built before the profile storages were installed", get_container_id().c_str(), missing.c_str());
}

// The suffix starts with a slash, and so does the relative result: "/LUTs/film" stays as it is and
// isn't a path to open directly.
std::string User::lut_dir(const char* suffix, bool relative) const {
  return relative ? std::string(suffix) : get_container_dir() + suffix;
}

std::string User::get_camera_lut_dir(bool relative) const { return lut_dir("/LUTs/camera", relative); }
// The cache getters ignore their argument and return the full path.
std::string User::get_camera_lut_cache_dir(bool) const { return lut_dir("/LUTs/camera/cache", false); }
std::string User::get_film_lut_dir(bool relative) const { return lut_dir("/LUTs/film", relative); }
std::string User::get_film_lut_cache_dir(bool) const { return lut_dir("/LUTs/film/cache", false); }
std::string User::get_print_lut_dir(bool relative) const { return lut_dir("/LUTs/print", relative); }
std::string User::get_print_lut_cache_dir(bool) const { return lut_dir("/LUTs/print/cache", false); }

namespace {
// Hashing turns an id with any characters into a decimal file name without separators. Film and
// print files share an extension and are kept apart by their folders.
std::string lut_file_name(const std::string& id, const char* extension) {
  return "/" + std::to_string(fnv1a64(id)) + extension;
}
}  // namespace

std::string User::get_camera_lut_file(const std::string& id, bool relative) const {
  return get_camera_lut_dir(relative) + lut_file_name(id, ".clut");
}
std::string User::get_film_lut_file(const std::string& id, bool relative) const {
  return get_film_lut_dir(relative) + lut_file_name(id, ".mlut");
}
std::string User::get_print_lut_file(const std::string& id, bool relative) const {
  return get_print_lut_dir(relative) + lut_file_name(id, ".mlut");
}

}  // namespace lumidrex::platform
