#pragma once
// 3D tables as the fused pass reads them: float4 buffers made from the tables' textures, kept
// while the textures live.

#include <memory>
#include <string>

#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex::impl {

// The buffer of table a (k 0), or of a mixed toward b by k texel by texel, made on the queue
// on first request and waited for; later requests for the same textures and k get the same
// buffer while both textures live.
std::shared_ptr<MemoryHolder> table_buffer(const void* command_queue, const std::string& library_path,
                                           const std::shared_ptr<TextureHolder>& a,
                                           const std::shared_ptr<TextureHolder>& b, float k);

}  // namespace lumidrex::impl
