/*
 * Embeds the dust, hairs and scratches image packs and hands out each as an image set, returned by
 * reference.
 */
#include "lumidrex/film/damage/DamageImageSets.h"

#include "../EmbeddedPack.h"

LUMIDREX_EMBED_IMAGE_PACK(dust)
LUMIDREX_EMBED_IMAGE_PACK(hairs)
LUMIDREX_EMBED_IMAGE_PACK(scratches)

namespace lumidrex {

const ImageSet& dust_image_set() { return pack_set_dust(); }
const ImageSet& hairs_image_set() { return pack_set_hairs(); }
const ImageSet& scratches_image_set() { return pack_set_scratches(); }

}  // namespace lumidrex
