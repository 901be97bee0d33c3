/*
 * Runs a GPU pass that applies a film or print stock through three exposure LUTs held by a cached
 * profile. The base class does the work: refresh stores the settings and looks up the profile,
 * setup binds the LUTs and derived values, and process or pointwise_arguments first checks that
 * the profile is usable. The two derived kernels differ only in the State record they pass to
 * refresh, in both constructor and set_state.
 */
#include "lumidrex/film/effects/FilmProfile.h"

#include <cmath>

#include "lumidrex/state/RangeValue.h"

namespace lumidrex {
namespace {

constexpr const char* kKernelName = "kernel_lumidrex_film_profile";
// The profile kind both stock kernels load their profiles with.
constexpr std::int32_t kStockKind = 2;

// The print stock is applied without the compression steps.
states::FilmProfile print_record(const State& state) {
  // Works on a copy, so the caller's State keeps its own compression setting.
  states::FilmProfile record = state.print_options.print_media;
  record.compression_enabled = false;
  return record;
}

}  // namespace

FilmBaseProfileKernel::FilmBaseProfileKernel(const void* command_queue, const states::FilmProfile& record,
                                             const StreamColorSpace& color_space, std::int32_t kind,
                                             const std::shared_ptr<TextureHolder>& source,
                                             const std::shared_ptr<TextureHolder>& destination,
                                             bool wait_until_completed, const std::string& library_path)
    : FilmKernel(command_queue, kKernelName, source, destination, wait_until_completed, library_path) {
  set_reads_own_texel_only(true);
  refresh(record, color_space, kind);
}

FilmBaseProfileKernel::~FilmBaseProfileKernel() = default;

void FilmBaseProfileKernel::refresh(const states::FilmProfile& record, const StreamColorSpace& color_space,
                                    std::int32_t kind) {
  // The members are stored before the lookup because the paths and key values below are read from
  // them, not from the arguments.
  record_ = record;
  color_space_ = color_space;
  kind_ = kind;
  const auto& file = record_.profile;
  profile_ = FilmProfileCache::instance().get_in_container(get_command_queue(), file.storage_dir_path, file.local_path,
                                                           file.cache_dir_path, color_space_, kind_);
}

void FilmBaseProfileKernel::process() {
  if (profile_ && profile_->has_exposures()) {
    Kernel::process();
    return;
  }
  // Without exposures there are no LUTs to bind, so a PassKernel takes over. It is built on first
  // need and then reused, which is why the current source and destination are handed over on each
  // call.
  if (!pass_) {
    pass_ = std::make_unique<PassKernel>(get_command_queue(), get_source(), get_destination(), get_wait_completed(),
                                         get_library_path());
  }
  pass_->process(get_source(), get_destination());
}

bool FilmBaseProfileKernel::pointwise_arguments(CommandEncoder& encoder) {
  // Returning false before anything is bound keeps setup from dereferencing a missing profile. The
  // test mirrors the one in process().
  if (!profile_ || !profile_->has_exposures()) return false;
  setup(encoder);
  return true;
}

void FilmBaseProfileKernel::setup(CommandEncoder& encoder) {
  encoder.set(profile_->get_lut(FilmProfile::kUnder)->get_texture(), 2);
  encoder.set(profile_->get_lut(FilmProfile::kNormal)->get_texture(), 3);
  encoder.set(profile_->get_lut(FilmProfile::kOver)->get_texture(), 4);
  encoder.set(remap_parameter(record_.opacity), 5);
  encoder.set(record_.iso_index, 6);
  const float spread = 2.0f * record_.iso_index;
  // A Gaussian weight computed once per binding: iso_index 0 gives 1, 0.5 gives exp(-0.5), about
  // 0.61, and 1 gives exp(-2), about 0.14. The sign of iso_index does not matter here.
  encoder.set(std::exp(-0.5f * spread * spread), 7);
  encoder.set(record_.compression_enabled, 8);
  encoder.set(remap_parameter(record_.compression_impact), 9);
  encoder.set(record_.compensate_paper, 10);
}

FilmProfileKernel::FilmProfileKernel(const void* command_queue, const State& state,
                                     const std::shared_ptr<TextureHolder>& source,
                                     const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                     const std::string& library_path)
    : FilmBaseProfileKernel(command_queue, state.film, state.input.space, kStockKind, source, destination,
                            wait_until_completed, library_path) {}

void FilmProfileKernel::set_state(const State& state) { refresh(state.film, state.input.space, kStockKind); }

FilmPrintProfileKernel::FilmPrintProfileKernel(const void* command_queue, const State& state,
                                               const std::shared_ptr<TextureHolder>& source,
                                               const std::shared_ptr<TextureHolder>& destination,
                                               bool wait_until_completed, const std::string& library_path)
    : FilmBaseProfileKernel(command_queue, print_record(state), state.input.space, kStockKind, source, destination,
                            wait_until_completed, library_path) {}

// Goes through print_record again, otherwise a state update would bring the compression steps
// back.
void FilmPrintProfileKernel::set_state(const State& state) {
  refresh(print_record(state), state.input.space, kStockKind);
}

}  // namespace lumidrex
