/*
 * Empties the patch cache instance by forwarding to its clear method.
 */
#include "lumidrex/framework/damage/ClearPatchCache.h"

#include "lumidrex/framework/damage/PatchCache.h"

namespace lumidrex {

void clear_patch_cache() { patch_cache_instance()->clear(); }

}  // namespace lumidrex
