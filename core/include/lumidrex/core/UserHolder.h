#pragma once
// The user container's paths, names and preferences, shared by every program of a user.

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lumidrex/core/Error.h"

namespace lumidrex::platform {

using json = nlohmann::json;

// Mode flags of a container, combined with "or". 0 opens everything for writing.
enum UserMode : int {
  preferences_read_only = 2,  // preferences.json is never written
  profiles_read_only = 4,     // film and print profile storages open read-only
  cameras_read_only = 8,      // camera profile storage opens read-only
};

// Property keys used by the system.
inline constexpr const char* access_token_key = "__ACCESS_TOKEN__";
inline constexpr const char* rest_url_key = "__REST_URL__";

// Success when id can name a container folder: non-empty, not "." and free of "/", "\",
// ".." and control characters (NUL, line breaks, ...: the id also goes into log lines).
// Otherwise 605.
Error check_container_id(std::string_view id);

namespace impl {
class UserHolder;
}

class UserHolder : public std::enable_shared_from_this<UserHolder> {
 public:
  // Throw std::invalid_argument when check_container_id refuses the id.
  UserHolder(const std::string& container_id, int mode);
  UserHolder(const std::string& container_id, const std::string& tag, int mode);
  UserHolder(const UserHolder&) = delete;
  UserHolder& operator=(const UserHolder&) = delete;

  virtual const std::string& get_container_id() const;
  virtual const std::string& get_user_name() const;
  virtual const std::string& get_user_display_name() const;
  virtual const std::string& get_container_dir() const;
  virtual const std::string& get_preferences_path() const;
  // The value stored under key, or null when there is none.
  virtual expected<json> get_preference(const std::string& key) const;
  // Host name, asked of the system at each call; empty when that fails.
  virtual std::string get_computer_name() const;
  // Kernel name and release ("Linux 6.1.0-18-amd64"), asked at each call.
  virtual std::string get_os_version() const;
  // 604 "Preference db is read only" when the container's preferences are read-only.
  virtual Error set_preference(const json& value, const std::string& key);
  // Success when preferences.json can be read and decoded.
  virtual Error check_preferences() const;
  virtual ~UserHolder();

  int get_mode() const { return mode_; }

 private:
  int mode_;
  std::shared_ptr<impl::UserHolder> impl_;
};

}  // namespace lumidrex::platform
