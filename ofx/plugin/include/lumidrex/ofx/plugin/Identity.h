#pragma once
// Identity of the EmulsionFx effect and the tool masks of this build.

#include <cstdint>
#include <string>

#include "lumidrex/ofx/tool/ToolBits.h"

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

// Every tool but Blur and Colour checker (ToolBits.h; see PageSlots.h and BuildFlags.h).
inline constexpr std::uint32_t shipped_tool_mask =
    tool::input | tool::camera | tool::ca_reduction | tool::film_profile | tool::film_expand | tool::print |
    tool::print_media | tool::color_head | tool::grain | tool::halation | tool::blue_compensation | tool::bloom |
    tool::vignette | tool::monitor_colors | tool::film_breath | tool::gate_weave | tool::output | tool::lut_export |
    tool::film_compression | tool::developer | tool::film_damage | tool::overscan;
// Tools whose Enabled parameter starts switched on: Grain.
inline constexpr std::uint32_t shipped_default_on_mask = tool::grain;

// Label, blank, "7.4.1" and, with a pre-release suffix, "-beta9.build1":
// "Lumidrex Zenn Brightmoor 7.4.1-beta9.build1".
std::string plugin_full_name();

}  // namespace lumidrex::ofx
