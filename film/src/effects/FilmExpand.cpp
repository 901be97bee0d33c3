/*
 * Feeds the blacks and whites expansion settings to one per-pixel pass that may run in place.
 */
#include "lumidrex/film/effects/FilmExpand.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_film_expand";
}

FilmExpandKernel::FilmExpandKernel(const void* command_queue, const State& state,
                                   const std::shared_ptr<TextureHolder>& source,
                                   const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                   const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path) {
  set_reads_own_texel_only(true);
}

FilmExpandKernel::~FilmExpandKernel() = default;

void FilmExpandKernel::setup(CommandEncoder& encoder) {
  const auto& expand = state_.expand;
  // Blacks and whites are percentages, so 25 becomes 0.25. Impact and mode are passed as stored,
  // with no scaling or remapping, so their ranges are those the kernel expects.
  encoder.set(expand.blacks.value / 100.0f, 2);
  encoder.set(expand.whites.value / 100.0f, 3);
  encoder.set(expand.value.impact, 4);
  encoder.set(expand.value.mode, 5);
}

}  // namespace lumidrex
