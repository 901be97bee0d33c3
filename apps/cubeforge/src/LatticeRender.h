#pragma once
// The export's identity rendered at the levels that the .cube resampling reads, and no others.

#include <cstdint>
#include <memory>
#include <vector>

namespace lumidrex {
class CLut;
namespace processor {
class Film;
}
}  // namespace lumidrex

namespace lumidrex::cubeforge {

// The levels of an identity of `levels` levels per axis that a 3D LUT of `points` points
// resampled from it reads: both lattice neighbours of each node, and the level either side of
// a node that falls on a level. Ascending.
std::vector<std::uint32_t> resampled_levels(std::uint32_t levels, std::uint32_t points);

// True when every launch of the film's run is a fused per-pixel pass: each output pixel then
// depends on its own input pixel alone, wherever it sits in the frame.
bool renders_per_pixel(const processor::Film& film);

// The identity's lattice entries through the film (none: left the identity), as a 3D LUT of
// `levels` levels per axis whose other entries hold anything: the same values at every entry
// that the resampling to `points` points reads as the whole identity rendered by that film,
// when renders_per_pixel(film). Throws the GPU library's exceptions.
std::shared_ptr<CLut> render_lattice(const void* command_queue, processor::Film* film, std::uint32_t levels,
                                     std::uint32_t points);

}  // namespace lumidrex::cubeforge
