/*
 * Feeds the print state's colour head and toning settings to one per-pixel pass, along with the
 * overscan mask.
 */
#include "lumidrex/film/effects/ColorHead.h"

#include "lumidrex/core/kernels/types.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_color_head";
}

ColorHeadKernel::ColorHeadKernel(const void* command_queue, const State& state,
                                 const std::shared_ptr<TextureHolder>& source,
                                 const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                 const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path) {
  set_reads_own_texel_only(true);
}

ColorHeadKernel::~ColorHeadKernel() = default;

void ColorHeadKernel::setup(CommandEncoder& encoder) {
  const auto& head = state_.print_options.color_head;
  const auto& toning = state_.print_options.toning;
  // A factor of 0 switches toning off while slots 8 to 10 stay bound: shadows remapped to 0.4
  // reach the kernel as 0.4 when toning is enabled and as 0 when it is not.
  const float toned = toning.enabled ? 1.0f : 0.0f;
  overscan_mask_.bind(encoder, 2, get_command_queue());
  encoder.set(remap_parameter(head.yellow), 3);
  encoder.set(remap_parameter(head.magenta), 4);
  encoder.set(remap_parameter(head.cyan), 5);
  encoder.set(1.0f, 6);
  encoder.set(remap_parameter(head.preserve_exposure), 7);
  encoder.set(remap_parameter(toning.shadows) * toned, 8);
  encoder.set(remap_parameter(toning.midtones) * toned, 9);
  encoder.set(remap_parameter(toning.highlights) * toned, 10);
  encoder.set(remap_parameter(head.blending.opacity), 11);
  // preserve_density picks the blend mode: QVRT_Color when set, QVRT_Normal otherwise. The opacity
  // bound just before it is remapped like the sliders.
  encoder.set(static_cast<std::int32_t>(head.preserve_density ? QVRT_Color : QVRT_Normal), 12);
}

}  // namespace lumidrex
