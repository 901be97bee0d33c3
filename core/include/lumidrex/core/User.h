#pragma once
// The user container: its folders, preferences and the three profile storages.

#include <memory>
#include <string>

#include "lumidrex/core/ProfileStorages.h"
#include "lumidrex/core/UserHolder.h"

namespace lumidrex::platform {

class User : public UserHolder {
 public:
  // Throw std::invalid_argument when check_container_id refuses the id; use create() for
  // ids from outside.
  User(const std::string& container_id, int mode);
  User(const std::string& container_id, const std::string& tag, int mode);

  // The container for an id, or 605 when the id is refused.
  static expected<std::shared_ptr<User>> create(const std::string& container_id, int mode);
  static expected<std::shared_ptr<User>> create(const std::string& container_id, const std::string& tag, int mode);

  // With relative set, only the suffix ("/LUTs/camera"); otherwise the full folder.
  virtual std::string get_camera_lut_dir(bool relative) const;
  // Always the full folder; relative is ignored.
  virtual std::string get_camera_lut_cache_dir(bool relative) const;
  virtual std::string get_film_lut_dir(bool relative) const;
  virtual std::string get_film_lut_cache_dir(bool relative) const;
  virtual std::string get_print_lut_dir(bool relative) const;
  virtual std::string get_print_lut_cache_dir(bool relative) const;

  // Empty when no maker of that kind was installed (see ProfileStorages.h); the container then
  // logs an error when it is built.
  std::shared_ptr<camera::ProfileStorage> get_camera_storage() const { return camera_storage_; }
  std::shared_ptr<film::ProfileStorage> get_film_storage() const { return film_storage_; }
  std::shared_ptr<print::ProfileStorage> get_print_storage() const { return print_storage_; }

  // LUT folder of the kind (honouring relative), "/", the decimal FNV-1a-64 of id, and
  // ".clut" for camera profiles or ".mlut" for film and print profiles.
  std::string get_camera_lut_file(const std::string& id, bool relative) const;
  std::string get_film_lut_file(const std::string& id, bool relative) const;
  std::string get_print_lut_file(const std::string& id, bool relative) const;

 private:
  void make_storages();
  std::string lut_dir(const char* suffix, bool relative) const;

  // Declared in this order so that destruction releases camera, print, then film.
  std::shared_ptr<film::ProfileStorage> film_storage_;
  std::shared_ptr<print::ProfileStorage> print_storage_;
  std::shared_ptr<camera::ProfileStorage> camera_storage_;
};

}  // namespace lumidrex::platform
