/*
 * Maps a format index to its six image sets: three gate styles, the OFF gate, and negative and
 * positive strips. The embed lines bring in the packs, LUMIDREX_SET turns a pack name into the
 * address of its set, and gate_image_sets picks the group by switch. overscan_bundle_definitions
 * calls it once for each row of the format table, so the case numbers must follow the order of
 * that table.
 */
#include "GateImageSets.h"

#include "../EmbeddedPack.h"

// A pack named in the switch below needs its line here; one that several formats use, such as the
// 16mm strips, is listed once.
LUMIDREX_EMBED_IMAGE_PACK(gate_super_8mm_normal)
LUMIDREX_EMBED_IMAGE_PACK(gate_super_8mm_sharp)
LUMIDREX_EMBED_IMAGE_PACK(gate_super_8mm_rounded)
LUMIDREX_EMBED_IMAGE_PACK(off_super_8mm)
LUMIDREX_EMBED_IMAGE_PACK(perforation_super_8mm_negative)
LUMIDREX_EMBED_IMAGE_PACK(perforation_super_8mm_positive)
LUMIDREX_EMBED_IMAGE_PACK(off_standard_16mm)
LUMIDREX_EMBED_IMAGE_PACK(perforation_16mm_negative)
LUMIDREX_EMBED_IMAGE_PACK(perforation_16mm_positive)
LUMIDREX_EMBED_IMAGE_PACK(gate_super_16mm_normal)
LUMIDREX_EMBED_IMAGE_PACK(gate_super_16mm_sharp)
LUMIDREX_EMBED_IMAGE_PACK(gate_super_16mm_rounded)
LUMIDREX_EMBED_IMAGE_PACK(off_super_16mm)
LUMIDREX_EMBED_IMAGE_PACK(gate_ultra_16mm_normal)
LUMIDREX_EMBED_IMAGE_PACK(gate_ultra_16mm_sharp)
LUMIDREX_EMBED_IMAGE_PACK(gate_ultra_16mm_rounded)
LUMIDREX_EMBED_IMAGE_PACK(off_ultra_16mm)
LUMIDREX_EMBED_IMAGE_PACK(gate_academy_super_35mm_normal)
LUMIDREX_EMBED_IMAGE_PACK(gate_academy_super_35mm_sharp)
LUMIDREX_EMBED_IMAGE_PACK(gate_academy_super_35mm_rounded)
LUMIDREX_EMBED_IMAGE_PACK(off_academy_super_35mm)
LUMIDREX_EMBED_IMAGE_PACK(perforation_academy_super_35mm_negative)
LUMIDREX_EMBED_IMAGE_PACK(perforation_academy_super_35mm_positive)
LUMIDREX_EMBED_IMAGE_PACK(gate_widescreen_35mm_normal)
LUMIDREX_EMBED_IMAGE_PACK(gate_widescreen_35mm_sharp)
LUMIDREX_EMBED_IMAGE_PACK(gate_widescreen_35mm_rounded)
LUMIDREX_EMBED_IMAGE_PACK(off_widescreen_35mm)
LUMIDREX_EMBED_IMAGE_PACK(perforation_widescreen_35mm_negative)
LUMIDREX_EMBED_IMAGE_PACK(perforation_widescreen_35mm_positive)
LUMIDREX_EMBED_IMAGE_PACK(gate_ultra_panavision_65mm_normal)
LUMIDREX_EMBED_IMAGE_PACK(gate_ultra_panavision_65mm_sharp)
LUMIDREX_EMBED_IMAGE_PACK(gate_ultra_panavision_65mm_rounded)
LUMIDREX_EMBED_IMAGE_PACK(off_ultra_panavision_65mm)
LUMIDREX_EMBED_IMAGE_PACK(perforation_ultra_panavision_65mm_negative)
LUMIDREX_EMBED_IMAGE_PACK(perforation_ultra_panavision_65mm_positive)

#define LUMIDREX_SET(name) (&pack_set_##name())

namespace lumidrex::impl {

// The six members are plain ImageSet pointers filled by position, so two swapped entries still
// compile. same_frames compares these pointers by address, so a format has to get the same objects
// on each call.
GateImageSets gate_image_sets(std::size_t format) {
  switch (format) {
    case 0:
      return {LUMIDREX_SET(gate_super_8mm_normal), LUMIDREX_SET(gate_super_8mm_sharp),
              LUMIDREX_SET(gate_super_8mm_rounded), LUMIDREX_SET(off_super_8mm),
              LUMIDREX_SET(perforation_super_8mm_negative), LUMIDREX_SET(perforation_super_8mm_positive)};
    case 1:
      // Only the OFF frame belongs to this format alone. Its row in the format table has the same
      // window as Super 35mm, so the borrowed gates match it.
      return {LUMIDREX_SET(gate_academy_super_35mm_normal), LUMIDREX_SET(gate_academy_super_35mm_sharp),
              LUMIDREX_SET(gate_academy_super_35mm_rounded), LUMIDREX_SET(off_standard_16mm),
              LUMIDREX_SET(perforation_16mm_negative), LUMIDREX_SET(perforation_16mm_positive)};
    case 2:
      // Gates and OFF frame are its own; the strips are the same objects as in cases 1 and 3.
      return {LUMIDREX_SET(gate_super_16mm_normal), LUMIDREX_SET(gate_super_16mm_sharp),
              LUMIDREX_SET(gate_super_16mm_rounded), LUMIDREX_SET(off_super_16mm),
              LUMIDREX_SET(perforation_16mm_negative), LUMIDREX_SET(perforation_16mm_positive)};
    case 3:
      // The shared strips do not say which side they appear on. The format table does: right only
      // for this format, left only for case 2.
      return {LUMIDREX_SET(gate_ultra_16mm_normal), LUMIDREX_SET(gate_ultra_16mm_sharp),
              LUMIDREX_SET(gate_ultra_16mm_rounded), LUMIDREX_SET(off_ultra_16mm),
              LUMIDREX_SET(perforation_16mm_negative), LUMIDREX_SET(perforation_16mm_positive)};
    case 4:
      // The gates are those of case 1, while the OFF frame and the strips are used by this format
      // only.
      return {LUMIDREX_SET(gate_academy_super_35mm_normal), LUMIDREX_SET(gate_academy_super_35mm_sharp),
              LUMIDREX_SET(gate_academy_super_35mm_rounded), LUMIDREX_SET(off_academy_super_35mm),
              LUMIDREX_SET(perforation_academy_super_35mm_negative),
              LUMIDREX_SET(perforation_academy_super_35mm_positive)};
    case 5:
      return {LUMIDREX_SET(gate_widescreen_35mm_normal), LUMIDREX_SET(gate_widescreen_35mm_sharp),
              LUMIDREX_SET(gate_widescreen_35mm_rounded), LUMIDREX_SET(off_widescreen_35mm),
              LUMIDREX_SET(perforation_widescreen_35mm_negative), LUMIDREX_SET(perforation_widescreen_35mm_positive)};
    default:
      // Serves index 6, but a larger index lands here too, so a new table row needs its own case.
      return {LUMIDREX_SET(gate_ultra_panavision_65mm_normal), LUMIDREX_SET(gate_ultra_panavision_65mm_sharp),
              LUMIDREX_SET(gate_ultra_panavision_65mm_rounded), LUMIDREX_SET(off_ultra_panavision_65mm),
              LUMIDREX_SET(perforation_ultra_panavision_65mm_negative),
              LUMIDREX_SET(perforation_ultra_panavision_65mm_positive)};
  }
}

}  // namespace lumidrex::impl
