/*
 * Applies the print settings in two stages: they are first rendered into a 3D LUT, then an image
 * pass receives that LUT and an opacity. FilmPrintKernel keeps the LUT beside the settings it was
 * taken for and gets it through the shared cache, which runs FilmPrintKernelProfile on a miss. A
 * changed State has to arrive through set_state, because process and pointwise_arguments fetch a
 * LUT only when none is held.
 */
#include "lumidrex/film/effects/FilmPrint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "FilmPrintLutCache.h"
#include "lumidrex/gpu/TexturePool.h"
#include "shared/PrintExposure.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_film_print";
constexpr const char* kLutKernelName = "kernel_film_print_lut";

static_assert(sizeof(QVRT_PrintExposureModel) == sizeof(std::int32_t));

// Comparing bits lets a NaN setting equal itself, so it cannot force a new LUT on every
// comparison. 0.0 and -0.0 count as different.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

// These values serve both as the cache key and as the LUT kernel's arguments. A new setting that
// affects the LUT must be added here and in operator==, or a LUT rendered for other settings would
// be reused.
PrintLutSettings PrintLutSettings::of(const states::Print& print) {
  PrintLutSettings settings;
  settings.exposure = print.exposure;
  settings.print_film_emulation = print.print_film_emulation ? 1u : 0u;
  settings.contrast = remap_parameter(print.tonal_contrast);
  settings.print_density = print.print_density;
  settings.color_density = remap_parameter(print.color_density);
  settings.model = print.print_model;
  return settings;
}

bool PrintLutSettings::operator==(const PrintLutSettings& other) const {
  return same_bits(exposure, other.exposure) && print_film_emulation == other.print_film_emulation &&
         same_bits(contrast, other.contrast) && same_bits(print_density, other.print_density) &&
         same_bits(color_density, other.color_density) && model == other.model;
}

float print_opacity(const states::Print& print) {
  if (print.print_film_emulation) return 1.0f;
  const float s = std::fabs(print.exposure / 3.0f) + std::fabs(remap_parameter(print.tonal_contrast)) +
                  std::fabs(remap_parameter(print.color_density));
  // With s = 0 the opacity is 0. It rises steeply: s = 0.001 gives log(1.5), about 0.41, and s =
  // 0.01 gives log(6), about 1.79, which is capped at 1.
  return std::min(std::log(1.0f + 500.0f * s), 1.0f);
}

namespace impl {

FilmPrintKernelProfile::FilmPrintKernelProfile(const void* command_queue, const State& state, bool wait_until_completed,
                                               const std::string& library_path)
    : lumidrex::Kernel(command_queue, kLutKernelName, nullptr, nullptr, wait_until_completed, library_path),
      state_(state),
      identity_(std::make_shared<CLut3DIdentity>(command_queue, kLutSize, default_wait_until_completed)) {
  set_writes_every_texel(true);
}

FilmPrintKernelProfile::~FilmPrintKernelProfile() = default;

void FilmPrintKernelProfile::process() {
  const auto& identity = identity_->get_texture();
  set_source(identity);
  // Each render takes its own destination from the pool, since the cache and kernels may still
  // hold the previous LUT.
  set_destination(lumidrex::TexturePool::shared().texture(get_command_queue(), identity->get_desc()));
  lumidrex::Kernel::process();
}

void FilmPrintKernelProfile::process(const std::shared_ptr<TextureHolder>&, const std::shared_ptr<TextureHolder>&) {
  process();
}

void FilmPrintKernelProfile::setup(CommandEncoder& encoder) {
  const auto settings = PrintLutSettings::of(state_.print_options);
  encoder.set(settings.exposure, 2);
  encoder.set(settings.print_film_emulation, 3);
  encoder.set(settings.contrast, 4);
  encoder.set(settings.print_density, 5);
  encoder.set(settings.color_density, 6);
  encoder.set(settings.model, 7);
}

}  // namespace impl

FilmPrintKernel::FilmPrintKernel(const void* command_queue, const State& state,
                                 const std::shared_ptr<TextureHolder>& source,
                                 const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                 const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path) {
  set_reads_own_texel_only(true);
}

FilmPrintKernel::~FilmPrintKernel() = default;

void FilmPrintKernel::set_state(const State& state) {
  StateKernel::set_state(state);
  // The base call has to come first, because the comparison reads the updated state_. Changes
  // outside the print settings keep the current LUT.
  if (!lut_ || PrintLutSettings::of(state_.print_options) != lut_settings_) take_lut();
}

void FilmPrintKernel::process() {
  if (!lut_) take_lut();
  StateKernel::process();
}

bool FilmPrintKernel::pointwise_arguments(CommandEncoder& encoder) {
  // This route does not go through process(), so the LUT must be fetched here before setup binds
  // it.
  if (!lut_) take_lut();
  setup(encoder);
  return true;
}

void FilmPrintKernel::setup(CommandEncoder& encoder) {
  encoder.set(lut_, 2);
  encoder.set(print_opacity(state_.print_options), 3);
}

void FilmPrintKernel::take_lut() {
  const auto settings = PrintLutSettings::of(state_.print_options);
  lut_ = impl::print_lut(get_command_queue(), get_library_path(), state_, get_wait_completed());
  // Recorded only after print_lut returns: if rendering throws, the old LUT and its settings still
  // match, and the next set_state tries again.
  lut_settings_ = settings;
}

}  // namespace lumidrex
