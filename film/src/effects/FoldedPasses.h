#pragma once
// What the folded passes of the multi-pass effects share (halation, bloom, CA reduction): their
// work values live in float4 buffers of the pool, rounded as the work textures of the stage
// passes would hold them; a first pass may read the source through a tile per group, and the
// full-size pass reads the maps at positions of a table.

#include <cstdint>
#include <memory>

#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

// Whether the folded passes take a texture of this format (they round as half floats do or
// not at all).
bool folds_pixel_format(TextureDesc::PixelFormat format);

// 1 where a texture of this format holds half floats (the kernels' `round` flag), else 0.
std::int32_t half_flag(TextureDesc::PixelFormat format);

// Local memory of a tile that a group's filters read from the source (a reach of one texel
// before and two after), or 16 bytes with tile_w and tile_h 0 (every texel read from the image)
// when it would exceed what a group may take; tile_w and tile_h receive its size.
std::uint64_t source_tile_bytes(const Function& f, const CommandEncoder::Size& size, const TextureHolder& source,
                                std::int32_t& tile_w, std::int32_t& tile_h);

// Where each column and row of a frame of to_w x to_h reads a source of from_w x from_h by the
// resampling filters' rule (first and last pixels meet): to_w x positions, then to_h y
// positions, in source pixels. Worked out here once, in exact float division, so that every
// kernel reads the same positions (a kernel may turn the division into a product by the
// reciprocal, a float step off at times, which moves a value across a sharp edge).
std::shared_ptr<MemoryHolder> sample_positions(const void* command_queue, std::uint64_t from_w, std::uint64_t from_h,
                                               std::uint64_t to_w, std::uint64_t to_h);

}  // namespace lumidrex
