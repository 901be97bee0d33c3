#pragma once
// Identity of the EmulsionFx effect and the tool masks of this build.

#include <cstdint>
#include <string>

namespace lumidrex::ofx {

// Also the id of the user container that the plug-in and the companion programs share.
inline constexpr char plugin_identifier[] = "com.lumidrex.film_brightmoor_zenn.v7";
inline constexpr char plugin_label[] = "Lumidrex Zenn Brightmoor";
inline constexpr char plugin_description[] = "Lumidrex Zenn OFX Plugin is a tool for realistic film emulation.";
inline constexpr char plugin_grouping[] = "Film Emulation";

// Registered version of the factory, and the four numbers of OfxPropVersion.
inline constexpr unsigned int factory_version_major = 7;
inline constexpr unsigned int factory_version_minor = 4;
inline constexpr int version_micro = 1;
inline constexpr int db_version = 614;
inline constexpr char version_prerelease[] = "-beta9";
inline constexpr int version_build = 1;

// One bit per tool page or tool record (see PageSlots.h and BuildFlags.h).
inline constexpr std::uint32_t shipped_tool_mask = 0x3fffff;
// Tools whose Enabled parameter starts switched on: Grain.
inline constexpr std::uint32_t shipped_default_on_mask = 0x100;

// Label, blank, "7.4.1" and, with a pre-release suffix, "-beta9.build1":
// "Lumidrex Zenn Brightmoor 7.4.1-beta9.build1".
std::string plugin_full_name();

}  // namespace lumidrex::ofx
