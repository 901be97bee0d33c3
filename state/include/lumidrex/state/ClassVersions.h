#pragma once
// Class versions under which the look-state records are written; readers accept older ones.

#include <cstdint>

namespace lumidrex::states::versions {

inline constexpr std::uint32_t state = 7;
inline constexpr std::uint32_t input = 8;
inline constexpr std::uint32_t camera = 2;
inline constexpr std::uint32_t ca_reduction = 1;
inline constexpr std::uint32_t white_balance = 1;
inline constexpr std::uint32_t developer = 2;
inline constexpr std::uint32_t clut_file = 3;  // registered, but its form carries no version
inline constexpr std::uint32_t film_profile = 3;
inline constexpr std::uint32_t film_compression = 1;
inline constexpr std::uint32_t expand = 2;
inline constexpr std::uint32_t cut = 1;
inline constexpr std::uint32_t print = 5;
inline constexpr std::uint32_t split_toning = 2;
inline constexpr std::uint32_t color_head = 2;
inline constexpr std::uint32_t halation = 3;
inline constexpr std::uint32_t bloom = 2;
inline constexpr std::uint32_t grain = 5;
inline constexpr std::uint32_t vignette = 2;
inline constexpr std::uint32_t film_damage = 3;
inline constexpr std::uint32_t patch_state = 2;
inline constexpr std::uint32_t film_breath = 2;
inline constexpr std::uint32_t gate_weave = 2;
inline constexpr std::uint32_t overscan = 2;
inline constexpr std::uint32_t false_colors = 3;
inline constexpr std::uint32_t clipping_colors = 1;
inline constexpr std::uint32_t output = 4;
inline constexpr std::uint32_t export_options = 4;
// Tool preset items and lists: 1, and 3 for film damage.
inline constexpr std::uint32_t tool_preset = 1;
inline constexpr std::uint32_t film_damage_preset = 3;
// Camera::Exposure, ColorHead::Blending and TimeCurve are unregistered and written as 0.
inline constexpr std::uint32_t unregistered = 0;

}  // namespace lumidrex::states::versions
