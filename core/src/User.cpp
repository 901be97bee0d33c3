#include "lumidrex/core/User.h"

#include <mutex>
#include <stdexcept>

#include "lumidrex/core/Hash.h"

namespace lumidrex::platform {
namespace {

struct Makers {
  std::mutex mutex;
  ProfileStorageMakers makers;
};

Makers& makers() {
  static Makers instance;
  return instance;
}

}  // namespace

void set_profile_storage_makers(ProfileStorageMakers m) {
  auto& instance = makers();
  std::lock_guard lock(instance.mutex);
  instance.makers = std::move(m);
}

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
  if (auto e = check_container_id(container_id)) return unexpected(e);
  return std::make_shared<User>(container_id, tag, mode);
}

void User::make_storages() {
  const auto m = profile_storage_makers();
  const auto& dir = get_container_dir();
  if (m.camera) camera_storage_ = m.camera(dir, (get_mode() & cameras_read_only) != 0);
  if (m.film) film_storage_ = m.film(dir, (get_mode() & profiles_read_only) != 0);
  if (m.print) print_storage_ = m.print(dir, (get_mode() & profiles_read_only) != 0);
}

std::string User::lut_dir(const char* suffix, bool relative) const {
  return relative ? std::string(suffix) : get_container_dir() + suffix;
}

std::string User::get_camera_lut_dir(bool relative) const { return lut_dir("/LUTs/camera", relative); }
std::string User::get_camera_lut_cache_dir(bool) const { return lut_dir("/LUTs/camera/cache", false); }
std::string User::get_film_lut_dir(bool relative) const { return lut_dir("/LUTs/film", relative); }
std::string User::get_film_lut_cache_dir(bool) const { return lut_dir("/LUTs/film/cache", false); }
std::string User::get_print_lut_dir(bool relative) const { return lut_dir("/LUTs/print", relative); }
std::string User::get_print_lut_cache_dir(bool) const { return lut_dir("/LUTs/print/cache", false); }

namespace {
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
