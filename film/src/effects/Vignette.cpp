/*
 * Darkens or brightens the picture around a centre point, with a gradient between two radii. The
 * conversion from stored settings to kernel values is a free function, so the overscan frame
 * kernel uses the same numbers as this one.
 */
#include "lumidrex/film/effects/Vignette.h"

#include <cmath>
#include <stdexcept>

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_vignette";
constexpr float kEpsilon = 1.1920929e-7f;
}  // namespace

VignetteKernel::VignetteKernel(const void* command_queue, const State& state,
                               const std::shared_ptr<TextureHolder>& source,
                               const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                               const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path),
      OverscanMask() {
  // The overscan code runs this kernel with one texture as both source and destination, which
  // relies on this property.
  set_reads_own_texel_only(true);
}

VignetteKernel::~VignetteKernel() = default;

VignetteArguments vignette_arguments(const states::Vignette& record) {
  // Works on a copy because the mask display overrides the gradient below.
  auto vignette = record;
  // Showing the mask, or dragging the position, replaces the user's look with the minimum
  // gradient, exposure -3 and full opacity.
  const bool mask_display = vignette.mask_view.mode || vignette.position.in_progress;
  if (mask_display) vignette.gradient.second.value = vignette.gradient.second.min;

  const float middle = remap_parameter(vignette.gradient.first);
  const float half_width = remap_parameter(vignette.gradient.second);
  const bool zero_width = std::fabs(half_width) <= kEpsilon;
  const auto& coord = vignette.position.coord;
  VignetteArguments a;
  // Maps -1..1 to 0..1, so a coordinate of 0.5 becomes 0.75.
  a.center_point = math::float2{(coord(0) + 1.0f) / 2.0f, (coord(1) + 1.0f) / 2.0f};
  a.start_point = middle - (zero_width ? 0.0001f : half_width);
  // A zero half width still leaves start below end: a middle of 0.5 gives 0.4999 and 0.501.
  a.end_point = middle + (zero_width ? 0.001f : half_width);
  a.exposure = mask_display ? -3.0f : vignette.exposure.value;
  // A remapped ratio of 0.5 becomes 0, and 0 and 1 become -1 and 1.
  a.ratio = (remap_parameter(vignette.ratio) - 0.5f) * 2.0f;
  a.opacity = mask_display ? 1.0f : remap_parameter(vignette.opacity);
  return a;
}

void VignetteKernel::setup(CommandEncoder& encoder) {
  const auto& source = get_source();
  // The source width is bound at slot 12, so the texture must exist before it is read.
  if (!source) throw std::runtime_error("Unable to run kernel " + get_kernel_name() + ": no source texture is set");
  const VignetteArguments a = vignette_arguments(state_.vignette_options);
  encoder.set(a.center_point, 2);
  encoder.set(a.start_point, 3);
  encoder.set(a.end_point, 4);
  encoder.set(a.exposure, 5);
  encoder.set(a.ratio, 6);
  encoder.set(a.opacity, 7);
  encoder.set(std::int32_t{0}, 8);
  encoder.set(std::int32_t{0}, 9);
  encoder.set(std::int32_t{0}, 10);
  encoder.set(std::int32_t{0}, 11);
  encoder.set(static_cast<std::int32_t>(source->get_width()), 12);
  encoder.set(math::float2{0.0f, 0.0f}, 13);
  encoder.set(math::float2{1.0f, 1.0f}, 14);
}

}  // namespace lumidrex
