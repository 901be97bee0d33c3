/*
 * Turns a profile's stored local path into a full path and refuses whatever does not resolve to
 * something below the container's LUTs folder.
 */
#include "lumidrex/catalogue/ProfilePath.h"

#include <filesystem>

#include "lumidrex/core/Paths.h"

namespace lumidrex::platform {

expected<std::string> profile_file_path(const std::string& container_dir, const std::string& local_path) {
  std::string relative = normalize_separators(local_path);
  // "/LUTs/a.xmp" becomes "LUTs/a.xmp"; a path of slashes alone becomes empty, since erase then
  // runs to the end.
  relative.erase(0, relative.find_first_not_of('/'));
  auto full = resolve_inside(container_dir, relative);
  if (!full) return unexpected(full.error());
  const auto luts = (std::filesystem::path(container_dir) / "LUTs").lexically_normal();
  if (!is_inside(luts, *full) || *full == luts) {
    return unexpected(
        Error(ErrorCode::no_access, format_error("Profile path %s is outside the LUTs folder", relative.c_str())));
  }
  return full->string();
}

}  // namespace lumidrex::platform
