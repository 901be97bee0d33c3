/*
 * Works out who the user is and where the container lives, then creates the container folder. The
 * constructor takes the names from the password database, with the environment as fallback, and
 * then completes the paths in init_container. A folder that can't be created is logged and doesn't
 * stop construction, so an existing object is no proof that its folder exists.
 */
#include "UserHolderImpl.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "lumidrex/core/Log.h"
#include "lumidrex/core/Paths.h"
#include "lumidrex/core/Text.h"

namespace lumidrex::platform::impl {
namespace {

struct PasswordEntry {
  bool found = false;
  std::string name;
  std::string gecos;
};

// The strings in pw point into buffer, so they are copied before it goes away. A failed lookup, no
// entry or an empty name leaves found false.
PasswordEntry password_entry() {
  PasswordEntry entry;
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* result = nullptr;
  if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name &&
      *result->pw_name) {
    entry.found = true;
    entry.name = result->pw_name;
    if (result->pw_gecos) entry.gecos = result->pw_gecos;
  }
  return entry;
}

std::string user_name(const PasswordEntry& entry) {
  if (entry.found) return entry.name;
  const auto env = get_env("USER");
  return env.empty() ? std::string("unnamed person") : env;
}

std::string user_display_name(const PasswordEntry& entry) {
  // The full name is the part before the first comma: "Full Name,Room 5" gives "Full Name".
  // Without a comma, npos keeps the whole field.
  const auto full = entry.gecos.substr(0, entry.gecos.find(','));
  if (!full.empty()) return full;
  if (entry.found) return entry.name;
  // Unlike user_name, this may return an empty string.
  return get_env("USER");
}

std::string base_dir() {
  const auto local = get_env("LUMIDREX_USER_LOCAL");
  return local.empty() ? local_app_data_dir().string() : local;
}

}  // namespace

UserHolder::UserHolder(std::string container_id, std::string tag, bool read_only)
    : container_id_(std::move(container_id)), tag_(std::move(tag)), read_only_(read_only ? 1 : 0) {
  const auto entry = password_entry();
  user_name_ = user_name(entry);
  user_display_name_ = user_display_name(entry);
  container_dir_ = base_dir();
  init_container();
}

void UserHolder::init_container() {
  // Appends to the base folder, so it must run once per object: "/x" and id "a" give
  // "/x/lumidrex/a".
  container_dir_ += "/lumidrex/" + container_id_;
  preferences_path_ = container_dir_ + "/preferences.json";
  log_info("UserWin container initialized: preference path: %s", preferences_path_.c_str());
  std::lock_guard lock(preferences_mutex());
  const auto e = create_container_dir(container_dir_);
  log_error(static_cast<bool>(e), "UserWin container storage %s could not be created: %s", container_dir_.c_str(),
            e.message().c_str());
}

std::string UserHolder::get_computer_name() const {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte is left out of the size and stays zero, so the name is terminated even if cut
  // short.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string UserHolder::get_os_version() const {
  utsname info{};
  if (::uname(&info) != 0) return "Failed to get OS version";
  return std::string(info.sysname) + " " + info.release;
}

}  // namespace lumidrex::platform::impl
