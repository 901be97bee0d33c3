/*
 * Empties the shared texture cache; the draws in patch_params_cache stay.
 */
#include "lumidrex/film/damage/ClearPatchCache.h"

#include "lumidrex/film/damage/PatchCache.h"

namespace lumidrex {

void clear_patch_cache() { patch_cache_instance()->clear(); }

}  // namespace lumidrex
