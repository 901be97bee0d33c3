/*
 * Binds the arguments of a saturation pass, reading the amount from state_ whenever setup runs, so
 * a state change leaves no derived data to refresh.
 */
#include "lumidrex/film/effects/FilmSaturation.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_film_saturation";
}

FilmSaturationKernel::FilmSaturationKernel(const void* command_queue, const State& state,
                                           const std::shared_ptr<TextureHolder>& source,
                                           const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                           const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path) {
  set_reads_own_texel_only(true);
}

FilmSaturationKernel::~FilmSaturationKernel() = default;

void FilmSaturationKernel::setup(CommandEncoder& encoder) {
  // Slot 2 gets a constant zero; only slot 3 follows the state.
  encoder.set(0.0f, 2);
  encoder.set(remap_parameter(state_.print_options.saturation), 3);
}

}  // namespace lumidrex
