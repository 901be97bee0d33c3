/*
 * Runs a kernel over the picture with a second texture and an opacity taken from the output state.
 * The blend source can be given at construction or replaced later, and setup binds whichever one
 * is current.
 */
#include "lumidrex/film/effects/OutputBlend.h"

#include <stdexcept>

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_lumidrex_output_blend";
}

OutputBlendKernel::OutputBlendKernel(const void* command_queue, const State& state,
                                     const std::shared_ptr<TextureHolder>& blend_source,
                                     const std::shared_ptr<TextureHolder>& source,
                                     const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                     const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path),
      blend_source_(blend_source) {
  set_reads_own_texel_only(true);
}

OutputBlendKernel::~OutputBlendKernel() = default;

void OutputBlendKernel::set_blend_source(const std::shared_ptr<TextureHolder>& blend_source) {
  blend_source_ = blend_source;
}

void OutputBlendKernel::setup(CommandEncoder& encoder) {
  // A null blend source is accepted until this point; it is refused before setup binds anything,
  // so slot 2 never receives a null holder.
  if (!blend_source_)
    throw std::runtime_error("Unable to run kernel " + get_kernel_name() + ": no blend source is set");
  encoder.set(blend_source_, 2);
  encoder.set(remap_parameter(state_.output.opacity), 3);
}

}  // namespace lumidrex
