#pragma once
// Where the plug-in bundle is installed: the companion programs are in its Contents/apps and
// the tool presets in its Contents/Resources/profiles.

#include <filesystem>

namespace lumidrex::ofx {

inline constexpr char default_installation_path[] = "/usr/OFX/Plugins/EmulsionFx.ofx.bundle";

// The bundle of the loaded plug-in binary (<bundle>/Contents/Linux-x86-64/<name>.ofx), found
// with dladdr; the default path when the binary does not sit in a bundle.
const std::filesystem::path& installation_path();

}  // namespace lumidrex::ofx
