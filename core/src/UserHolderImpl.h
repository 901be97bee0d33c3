#pragma once
// Implementation behind platform::UserHolder: names, folders and preferences.json.

#include <mutex>
#include <string>

#include "lumidrex/core/UserHolder.h"

namespace lumidrex::platform::impl {

class UserHolder {
 public:
  UserHolder(std::string container_id, std::string tag, bool read_only);

  const std::string& get_container_id() const { return container_id_; }
  const std::string& get_user_name() const { return user_name_; }
  const std::string& get_user_display_name() const { return user_display_name_; }
  const std::string& get_container_dir() const { return container_dir_; }
  const std::string& get_preferences_path() const { return preferences_path_; }
  expected<json> get_preference(const std::string& key) const;
  std::string get_computer_name() const;
  std::string get_os_version() const;
  Error set_preference(const json& value, const std::string& key);
  Error check_preferences() const;

 private:
  // Completes the container folder and preferences path and creates the folder.
  void init_container();

  std::string container_id_;
  std::string user_name_;
  std::string user_display_name_;
  std::string container_dir_;  // the base folder until init_container
  std::string preferences_path_;
  std::string tag_;
  int read_only_;
};

// Serialises init_container and every preference operation of the process.
std::mutex& preferences_mutex();

// Creates the container folder (mode 0700) and any missing parent; an existing folder is
// tightened to 0700, one of another user refused.
Error create_container_dir(const std::string& dir);

// Reads and decodes preferences.json: null for a missing or empty file, 605 when the folder
// is missing (and, unless read_only, cannot be created), 604 when the bytes do not decode.
// When they decode only after "CR CR LF" became "CR LF", the repaired bytes are written
// back unless read_only. lock_held tells that the caller holds the file lock.
expected<json> read_write_preferences_file(const std::string& path, const std::string& dir, bool read_only,
                                           bool lock_held = false);

}  // namespace lumidrex::platform::impl
