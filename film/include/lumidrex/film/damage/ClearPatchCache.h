#pragma once
// Empties the process-wide cache of patch textures, so that switching film damage off lets
// go of its GPU memory. The film-damage page calls it when the user switches the tool off.

namespace lumidrex {

void clear_patch_cache();

}  // namespace lumidrex
