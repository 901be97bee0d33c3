/*
 * Finds the user's folders and keeps relative paths inside a base folder. Each folder comes from
 * its environment variable, with a fixed fallback when that is unset or empty. resolve_inside
 * normalises a path and accepts it only if is_inside agrees.
 */
#include "lumidrex/core/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "lumidrex/core/Text.h"

namespace lumidrex {
namespace {
std::filesystem::path home_dir() {
  const auto home = get_env("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* result = nullptr;
  // A user without an entry gives a zero return and a null result, so both are tested.
  if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir) {
    return result->pw_dir;
  }
  return "/";
}
}  // namespace

std::filesystem::path local_app_data_dir() {
  const auto xdg = get_env("XDG_DATA_HOME");
  if (!xdg.empty()) return xdg;
  return home_dir() / ".local" / "share";
}

std::filesystem::path config_dir() {
  const auto xdg = get_env("XDG_CONFIG_HOME");
  if (!xdg.empty()) return xdg;
  return home_dir() / ".config";
}

std::filesystem::path temp_dir() {
  const auto tmp = get_env("TMPDIR");
  return tmp.empty() ? std::filesystem::path("/tmp") : std::filesystem::path(tmp);
}

std::string normalize_separators(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// Compares whole components of the normalised text, so "/a/bc" is not inside "/a/b". A path equal
// to base counts as inside.
bool is_inside(const std::filesystem::path& base, const std::filesystem::path& path) {
  const auto b = base.lexically_normal();
  const auto p = path.lexically_normal();
  auto bi = b.begin();
  auto pi = p.begin();
  for (; bi != b.end(); ++bi, ++pi) {
    if (bi->empty() && std::next(bi) == b.end()) return true;  // trailing separator of base
    if (pi == p.end() || *bi != *pi) return false;
  }
  return true;
}

expected<std::filesystem::path> resolve_inside(const std::filesystem::path& base, std::string_view relative) {
  const std::string rel = normalize_separators(relative);
  // C calls would stop at the NUL and open a shorter path than the one checked.
  if (rel.find('\0') != std::string::npos) {
    return unexpected(Error(ErrorCode::no_access, format_error("Path holds a NUL character")));
  }
  const std::filesystem::path r(rel);
  if (rel.empty() || r.is_absolute() || r.has_root_name()) {
    return unexpected(Error(ErrorCode::no_access, format_error("Path %s is not relative", rel.c_str())));
  }
  // Normalising first resolves the dots: "a/../../x" under "/base" becomes "/x" and is refused.
  auto full = (base / r).lexically_normal();
  if (!is_inside(base, full)) {
    return unexpected(Error(ErrorCode::no_access, format_error("Path %s leaves its folder", rel.c_str())));
  }
  return full;
}

}  // namespace lumidrex
