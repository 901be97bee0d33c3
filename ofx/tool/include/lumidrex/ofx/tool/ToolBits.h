#pragma once
// The bits of the tool mask and of the default-on mask: one bit per tool page or tool record.
// A bit set in the tool mask makes its tool part of the build; a page is made when any of its
// bits is set (PageSlots.h), and the instance writes the records' build flags from the bits
// (BuildFlags.h).

#include <cstdint>

namespace lumidrex::ofx::tool {

using Mask = std::uint32_t;

inline constexpr Mask input = 0x1;                      // the Input page
inline constexpr Mask camera = 0x2;                     // camera profile record of the input
inline constexpr Mask ca_reduction = 0x4;               // chromatic-aberration reduction (Defringe)
inline constexpr Mask film_profile = 0x8;               // the Film page
inline constexpr Mask film_expand = 0x10;               // the Expand page
inline constexpr Mask print = 0x20;                     // print record and the print page
inline constexpr Mask print_media = 0x40;               // print media list; StockSync keeps print media
inline constexpr Mask color_head = 0x80;                // colour head record and its page
inline constexpr Mask grain = 0x100;                    // the Grain page
inline constexpr Mask halation = 0x200;                 // the Halation page
inline constexpr Mask blue_compensation = 0x400;        // the Halation page's blue compensation
inline constexpr Mask bloom = 0x800;                    // the Bloom page
inline constexpr Mask vignette = 0x1000;                // the Vignette page
inline constexpr Mask monitor_colors = 0x2000;          // the Monitor page (false colours)
inline constexpr Mask film_breath = 0x4000;             // the Film Breath page
inline constexpr Mask gate_weave = 0x8000;              // the Gate Weave page
inline constexpr Mask output = 0x10000;                 // the Output page
inline constexpr Mask lut_export = 0x20000;             // the CubeForge export page
inline constexpr Mask film_compression = 0x40000;       // the Film Compression page
inline constexpr Mask developer = 0x80000;              // film developer record and its page
inline constexpr Mask film_damage = 0x100000;           // the Film Damage page
inline constexpr Mask overscan = 0x200000;              // the Overscan page
inline constexpr Mask blur = 0x40000000;                // the Blur page
inline constexpr Mask color_checker = 0x80000000u;      // the Colour Checker page

// Whether mask has any of bits.
constexpr bool any(Mask mask, Mask bits) { return (mask & bits) != 0; }

}  // namespace lumidrex::ofx::tool
