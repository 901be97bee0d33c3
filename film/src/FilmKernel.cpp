/*
 * Stores the state given at construction beside the film kernel base; set_state replaces it whole,
 * so a caller changing one field must pass the complete state again.
 */
#include "lumidrex/film/FilmKernel.h"

namespace lumidrex {

StateKernel::StateKernel(const void* command_queue, const std::string& kernel_name, const State& state,
                         const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                         const std::string& library_path)
    : FilmKernel(command_queue, kernel_name, source, destination, wait_until_completed, library_path), state_(state) {}

void StateKernel::set_state(const State& state) { state_ = state; }

}  // namespace lumidrex
