/*
 * Runs a light effect by one of two routes: the folded passes when stage passes are not asked for
 * and folds_light() accepts the textures, otherwise the stage passes. The effect itself supplies
 * process_folded(), process_stages() and release_work_textures().
 */
#include "lumidrex/film/effects/LightEffectKernel.h"

#include "LightMaps.h"

namespace lumidrex {

LightEffectKernel::LightEffectKernel(const void* command_queue, const std::string& kernel_name, const State& state,
                                     const std::shared_ptr<TextureHolder>& source,
                                     const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                     const std::string& library_path)
    : StateKernel(command_queue, kernel_name, state, source, destination, wait_until_completed, library_path),
      OverscanMask() {
  // The last pass reads the texture it writes, if any, at its own pixel only.
  set_reads_own_texel_only(true);
}

LightEffectKernel::~LightEffectKernel() = default;

void LightEffectKernel::process() {
  const auto source = get_source();
  const auto& destination = get_destination();
  if (!get_stage_passes() && folds_light(source, destination)) {
    process_folded(source, destination);
    return;
  }
  // The destructor releases the work textures even when process_stages() throws.
  struct Release {
    LightEffectKernel& kernel;
    ~Release() { kernel.release_work_textures(); }
  } release{*this};
  process_stages();
}

}  // namespace lumidrex
