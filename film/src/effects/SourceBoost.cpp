/*
 * Applies the camera's exposure compensation and the developer's contrast and colour settings to
 * the picture in one kernel, with the values read from the state at each setup.
 */
#include "lumidrex/film/effects/SourceBoost.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_lumidrex_source_boost";
}

SourceBoost::SourceBoost(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                         const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path) {
  set_reads_own_texel_only(true);
}

SourceBoost::~SourceBoost() = default;

void SourceBoost::setup(CommandEncoder& encoder) {
  const auto& input = state_.input;
  const auto& developer = input.developer;
  // Compensation is bound as stored, while the four developer values below go through
  // remap_parameter first.
  encoder.set(input.camera.exposure.compensation, 2);
  encoder.set(remap_parameter(developer.contrast), 3);
  encoder.set(remap_parameter(developer.midtone_point), 4);
  encoder.set(remap_parameter(developer.color_contrast), 5);
  encoder.set(remap_parameter(developer.color_boost), 6);
  // The switch is passed to the kernel as an argument; the other values are bound whether it is on
  // or off.
  encoder.set(developer.enabled, 7);
}

}  // namespace lumidrex
