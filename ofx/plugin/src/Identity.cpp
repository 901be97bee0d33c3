/*
 * Builds the full plug-in name as the label plus three version numbers, and appends the prerelease
 * text, ".build" and the build number when version_prerelease is not empty.
 */
#include "lumidrex/ofx/plugin/Identity.h"

namespace lumidrex::ofx {

std::string plugin_full_name() {
  std::string name = std::string(plugin_label) + " " + std::to_string(factory_version_major) + "." +
                     std::to_string(factory_version_minor) + "." + std::to_string(version_micro);
  if (*version_prerelease) name += std::string(version_prerelease) + ".build" + std::to_string(version_build);
  return name;
}

}  // namespace lumidrex::ofx
