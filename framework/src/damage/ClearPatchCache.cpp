#include "lumidrex/framework/damage/ClearPatchCache.h"

namespace lumidrex {

// The patch textures live in the patch kernels' cache (impl::patch_cache); this is where it is
// emptied, through its own clear, once that cache is part of the build. Nothing is cached yet.
void clear_patch_cache() {}

}  // namespace lumidrex
