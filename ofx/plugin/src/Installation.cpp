/*
 * Finds the bundle directory this binary was loaded from by asking dladdr for the path of one of
 * its own functions. The search runs once, on the first installation_path call, and later calls
 * return the stored path.
 */
#include "lumidrex/ofx/plugin/Installation.h"

#include <dlfcn.h>

#include <system_error>

namespace lumidrex::ofx {
namespace {

std::filesystem::path find_installation() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&find_installation), &info) == 0 || !info.dli_fname)
    return default_installation_path;
  std::error_code ignored;
  auto binary = std::filesystem::weakly_canonical(info.dli_fname, ignored);
  if (binary.empty()) binary = info.dli_fname;
  const auto platform = binary.parent_path();
  const auto contents = platform.parent_path();
  const auto bundle = contents.parent_path();
  // Expects X.ofx.bundle/Contents/Linux-x86-64/Y.ofx; a path of another layout falls back to
  // default_installation_path.
  if (binary.extension() != ".ofx" || platform.filename() != "Linux-x86-64" || contents.filename() != "Contents" ||
      bundle.extension() != ".bundle")
    return default_installation_path;
  return bundle;
}

}  // namespace

const std::filesystem::path& installation_path() {
  static const std::filesystem::path path = find_installation();
  return path;
}

}  // namespace lumidrex::ofx
