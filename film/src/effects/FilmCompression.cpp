/*
 * Feeds the film compression record to one per-pixel pass that may run in place.
 */
#include "lumidrex/film/effects/FilmCompression.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_lumidrex_film_compression";
}

FilmCompression::FilmCompression(const void* command_queue, const State& state,
                                 const std::shared_ptr<TextureHolder>& source,
                                 const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                 const std::string& library_path)
    : RecordKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path) {
  set_reads_own_texel_only(true);
}

FilmCompression::~FilmCompression() = default;

void FilmCompression::setup(CommandEncoder& encoder) {
  encoder.set(remap_parameter(record_.impact), 2);
  encoder.set(remap_parameter(record_.range), 3);
  // The white point is a percentage, so 80 reaches the kernel as 0.8; the other three values go
  // through remap_parameter() instead. The order must match the kernel's argument slots, which
  // start at 2.
  encoder.set(record_.white_point.value / 100.0f, 4);
  encoder.set(remap_parameter(record_.color_density), 5);
}

}  // namespace lumidrex
