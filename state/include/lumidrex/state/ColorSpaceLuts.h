#pragma once
// The eight embedded 65-point colour-space tables and their references.
//
// Each table converts between one encoding and the working encoding "rec_709_g22":
// forward from the named encoding into the working one, inverse back.

#include <cstddef>
#include <span>

#include "lumidrex/core/LutDataRef.h"

namespace lumidrex {

enum class ColorSpaceLut : int {
  aces_cct_ap1_forward = 0,
  aces_cct_ap1_inverse,
  dvr_wg_rec709_forward,
  dvr_wg_rec709_inverse,
  dvr_wg_intermediate_forward,
  dvr_wg_intermediate_inverse,
  cineon_log_forward,        // also the forward table of "cineon_print_log"
  cineon_print_log_inverse,
};

inline constexpr std::size_t kColorSpaceLutCount = 8;
inline constexpr std::size_t kColorSpaceLutEdge = 65;
inline constexpr std::size_t kColorSpaceLutChannels = 4;
// u64 edge, u64 channel count, then edge^3 RGBA float entries.
inline constexpr std::size_t kColorSpaceLutHeaderSize = 16;
inline constexpr std::size_t kColorSpaceLutBlockSize =
    kColorSpaceLutHeaderSize + kColorSpaceLutEdge * kColorSpaceLutEdge * kColorSpaceLutEdge * kColorSpaceLutChannels * sizeof(float);

// The reference filled from the table's header on first use; lives for the process.
const LutDataRef& color_space_lut(ColorSpaceLut table);

// The whole embedded block (header and entries) of a table.
std::span<const std::byte> color_space_lut_block(ColorSpaceLut table);

}  // namespace lumidrex
