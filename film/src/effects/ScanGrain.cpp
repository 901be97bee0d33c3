/*
 * Adds generated grain to the picture in one noise pass, after an optional blur. The grain state
 * supplies the strengths and sizes, which are scaled to the destination's dimensions so that the
 * grain follows the output resolution. When the blur runs, its result sits in the destination and
 * the noise pass works on it in place. Kernels of this class share one timer, which supplies a new
 * value for each encoding.
 */
#include "lumidrex/film/effects/ScanGrain.h"

#include <algorithm>
#include <cmath>

#include "lumidrex/state/RangeHelpers.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_scan_grain";
}  // namespace

ScanGrainKernel::ScanGrainKernel(const void* command_queue, const State& state,
                                 const std::shared_ptr<TextureHolder>& source,
                                 const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                 const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path),
      canvas_(state.grain_options.canvas_size),
      options_(FilmGrainGenerator::options_of(state.grain_options)),
      timer_(shared_timer()) {
  // Each pixel reads its own texel of the picture it overlays and writes every pixel.
  set_reads_own_texel_only(true);
  set_writes_every_texel(true);
}

ScanGrainKernel::~ScanGrainKernel() = default;

void ScanGrainKernel::set_state(const State& state) {
  StateKernel::set_state(state);
  // options_ is derived from the grain state, so it has to be rebuilt whenever the state changes.
  options_ = FilmGrainGenerator::options_of(state.grain_options);
}

const std::shared_ptr<GrainTimer>& ScanGrainKernel::shared_timer() {
  // A function-local static is created once, on first use, even when several threads arrive
  // together.
  static const auto timer = std::make_shared<GrainTimer>();
  return timer;
}

float ScanGrainKernel::noise_scale(float width, float height, const states::Grain& grain) {
  const float across = width / 1920.0f;
  const float down = height / 1080.0f;
  // The larger ratio to 1920x1080 wins: 3840x1080 gives 2 and 1, so the factor is 2 * 2.4 = 4.8
  // before the grain scale. A NaN width ratio gives way to the height ratio.
  return (std::isnan(across) ? down : std::max(across, down)) * 2.4f * normalise_parameter(grain.scale);
}

float ScanGrainKernel::grain_radius(const states::Grain& grain, float canvas_scale) {
  const float d = normalise_parameter(grain.scale);
  const float c = remap_parameter(grain.resolution_factor);
  // The clamp keeps a negative product from becoming a negative blur radius.
  return std::max(d * c / canvas_scale, 0.0f) * 1.87f * optical_response(grain.amount);
}

void ScanGrainKernel::process() {
  const auto source = get_source();
  const auto destination = get_destination();
  if (!source || !destination) return;
  const auto& grain = state_.grain_options;
  const float width = static_cast<float>(destination->get_width());
  const float height = static_cast<float>(destination->get_height());
  const float e = FilmGrainKernel::canvas_scale(width, height, canvas_);
  // Without a pre-blur the noise pass reads the source itself: no pass reads an unwritten destination.
  const bool blurred = impl::grain_pre_blur(*this, grain, grain_radius(grain, e), source, destination);
  // After a blur this is the same texture as the output, which works because each pixel reads its
  // own texel.
  const auto& picture = blurred ? destination : source;
  execute([&](CommandEncoder& encoder) {
    encoder.set(picture, 0);
    encoder.set_output(destination, 1);
    encoder.set(noise_scale(width, height, grain), 2);
    encoder.set(optical_response(grain.amount) * 0.5f, 3);
    encoder.set(optical_response(grain.shadows), 4);
    encoder.set(optical_response(grain.midtones), 5);
    encoder.set(optical_response(grain.highlights), 6);
    encoder.set(options_.cluster_size, 7);
    encoder.set(options_.colored, 8);
    encoder.set(options_.color, 9);
    encoder.set(options_.rotation, 10);
    encoder.set(timer_->next(), 11);
    return impl::grain_runs(destination->get_width(), destination->get_height());
  });
}

}  // namespace lumidrex
