/*
 * Sends a boolean direction, fixed at construction, to a GPU kernel that works from a source
 * texture to a destination texture.
 */
#include "lumidrex/film/effects/FilmNormalize.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_lumidrex_clut_normalize";
}

FilmNormalizeKernel::FilmNormalizeKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                                         const std::shared_ptr<TextureHolder>& destination, bool direction,
                                         bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, kKernelName, source, destination, wait_until_completed, library_path),
      direction_(direction) {
  set_reads_own_texel_only(true);
}

FilmNormalizeKernel::~FilmNormalizeKernel() = default;

// The slot number has to agree with the kernel's parameter order. direction_ is read each time
// arguments are bound.
void FilmNormalizeKernel::setup(CommandEncoder& encoder) { encoder.set(direction_, 2); }

}  // namespace lumidrex
