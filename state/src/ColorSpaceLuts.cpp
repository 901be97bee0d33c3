/*
 * Embeds eight binary colour tables in the program's read-only data and hands out views of them.
 * Each use of the macro places one file between a start and an end symbol, and block_of turns an
 * enumerator into that pair of addresses. From there color_space_lut gives a decoded reference,
 * whose header is read once and then kept, while color_space_lut_block gives the raw bytes, header
 * included. Neither path copies the samples, so what callers get points straight into the program
 * image.
 */
#include "lumidrex/state/ColorSpaceLuts.h"

#include <cstdint>
#include <cstring>

// The blocks are produced at build time and pulled in by the assembler;
// LUMIDREX_COLOR_LUT_DIR names the folder that holds them.
#define LUMIDREX_EMBED_LUT(name)                                      \
  asm(".section .rodata." #name ",\"a\",@progbits\n"                  \
      ".balign 64\n"                                                  \
      ".globl lumidrex_lut_" #name "\n"                               \
      ".hidden lumidrex_lut_" #name "\n"                              \
      ".type lumidrex_lut_" #name ", @object\n"                       \
      "lumidrex_lut_" #name ":\n"                                     \
      ".incbin \"" LUMIDREX_COLOR_LUT_DIR "/" #name ".bin\"\n"        \
      ".globl lumidrex_lut_" #name "_end\n"                           \
      ".hidden lumidrex_lut_" #name "_end\n"                          \
      "lumidrex_lut_" #name "_end:\n"                                 \
      ".size lumidrex_lut_" #name ", . - lumidrex_lut_" #name "\n"    \
      ".previous\n");                                                 \
  extern "C" __attribute__((visibility("hidden"))) const std::byte lumidrex_lut_##name[]; \
  extern "C" __attribute__((visibility("hidden"))) const std::byte lumidrex_lut_##name##_end[];

// The name serves as the file name before .bin, as the section suffix and as the stem of both
// symbols. A new table therefore needs a line here, an enumerator, and a case in block_of and in
// color_space_lut.
LUMIDREX_EMBED_LUT(aces_cct_ap1_forward)
LUMIDREX_EMBED_LUT(aces_cct_ap1_inverse)
LUMIDREX_EMBED_LUT(dvr_wg_rec709_forward)
LUMIDREX_EMBED_LUT(dvr_wg_rec709_inverse)
LUMIDREX_EMBED_LUT(dvr_wg_intermediate_forward)
LUMIDREX_EMBED_LUT(dvr_wg_intermediate_inverse)
LUMIDREX_EMBED_LUT(cineon_log_forward)
LUMIDREX_EMBED_LUT(cineon_print_log_inverse)

namespace lumidrex {
namespace {

// A half-open byte range: end is the address just past the last byte, so end - begin is the
// length. It owns nothing.
struct Block {
  const std::byte* begin;
  const std::byte* end;
};

Block block_of(ColorSpaceLut table) {
  switch (table) {
    case ColorSpaceLut::aces_cct_ap1_forward:
      return {lumidrex_lut_aces_cct_ap1_forward, lumidrex_lut_aces_cct_ap1_forward_end};
    case ColorSpaceLut::aces_cct_ap1_inverse:
      return {lumidrex_lut_aces_cct_ap1_inverse, lumidrex_lut_aces_cct_ap1_inverse_end};
    case ColorSpaceLut::dvr_wg_rec709_forward:
      return {lumidrex_lut_dvr_wg_rec709_forward, lumidrex_lut_dvr_wg_rec709_forward_end};
    case ColorSpaceLut::dvr_wg_rec709_inverse:
      return {lumidrex_lut_dvr_wg_rec709_inverse, lumidrex_lut_dvr_wg_rec709_inverse_end};
    case ColorSpaceLut::dvr_wg_intermediate_forward:
      return {lumidrex_lut_dvr_wg_intermediate_forward, lumidrex_lut_dvr_wg_intermediate_forward_end};
    case ColorSpaceLut::dvr_wg_intermediate_inverse:
      return {lumidrex_lut_dvr_wg_intermediate_inverse, lumidrex_lut_dvr_wg_intermediate_inverse_end};
    case ColorSpaceLut::cineon_log_forward:
      return {lumidrex_lut_cineon_log_forward, lumidrex_lut_cineon_log_forward_end};
    case ColorSpaceLut::cineon_print_log_inverse:
      return {lumidrex_lut_cineon_print_log_inverse, lumidrex_lut_cineon_print_log_inverse_end};
  }
  // Reached for a value that matches no enumerator above; the null pair has length zero.
  return {nullptr, nullptr};
}

// Reads the u64 edge length and channel count at the start of a block.
LutDataRef make_ref(const Block& block) {
  std::uint64_t size = 0;
  std::uint64_t channels = 0;
  // Copied with memcpy rather than read through a cast pointer, which keeps clear of the aliasing
  // rules. The bytes are taken in the machine's own order.
  std::memcpy(&size, block.begin, sizeof size);
  // The second u64 starts right after the first, at byte 8.
  std::memcpy(&channels, block.begin + 8, sizeof channels);
  LutDataRef ref;
  ref.present = 1;
  ref.size = static_cast<std::uint32_t>(size);
  ref.channels = static_cast<std::uint32_t>(channels);
  // The samples begin after the header and are used in place. The block starts on a 64-byte
  // boundary, so the floats are aligned as long as the header size is a multiple of four.
  ref.data = reinterpret_cast<const float*>(block.begin + kColorSpaceLutHeaderSize);
  return ref;
}

// Each table gets its own instantiation and so its own static. The header is decoded on the first
// call, under the language's thread-safe initialisation, and the returned reference stays valid
// until static destruction.
template <ColorSpaceLut table>
const LutDataRef& ref_of() {
  static const LutDataRef ref = make_ref(block_of(table));
  return ref;
}

}  // namespace

// The switch turns a runtime value into the template argument that ref_of needs.
const LutDataRef& color_space_lut(ColorSpaceLut table) {
  switch (table) {
    case ColorSpaceLut::aces_cct_ap1_forward: return ref_of<ColorSpaceLut::aces_cct_ap1_forward>();
    case ColorSpaceLut::aces_cct_ap1_inverse: return ref_of<ColorSpaceLut::aces_cct_ap1_inverse>();
    case ColorSpaceLut::dvr_wg_rec709_forward: return ref_of<ColorSpaceLut::dvr_wg_rec709_forward>();
    case ColorSpaceLut::dvr_wg_rec709_inverse: return ref_of<ColorSpaceLut::dvr_wg_rec709_inverse>();
    case ColorSpaceLut::dvr_wg_intermediate_forward: return ref_of<ColorSpaceLut::dvr_wg_intermediate_forward>();
    case ColorSpaceLut::dvr_wg_intermediate_inverse: return ref_of<ColorSpaceLut::dvr_wg_intermediate_inverse>();
    case ColorSpaceLut::cineon_log_forward: return ref_of<ColorSpaceLut::cineon_log_forward>();
    case ColorSpaceLut::cineon_print_log_inverse: return ref_of<ColorSpaceLut::cineon_print_log_inverse>();
  }
  // An unlisted value gets one shared, default-constructed reference, so make_ref is not called
  // with a null block.
  static const LutDataRef none;
  return none;
}

// An unlisted value gives an empty span, since both pointers are null and their difference is
// zero.
std::span<const std::byte> color_space_lut_block(ColorSpaceLut table) {
  const Block block = block_of(table);
  return {block.begin, static_cast<std::size_t>(block.end - block.begin)};
}

}  // namespace lumidrex
