#pragma once
// Film and print stock profiles: the three exposure LUTs of a stock blended by the push/pull
// exposure, with optional input range compression and paper compensation.

#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/FilmProfileCache.h"
#include "lumidrex/film/PointwiseKernel.h"

namespace lumidrex {

// kernel_lumidrex_film_profile. Keeps one profile record, the input colour space and the kind,
// and the profile they select in FilmProfileCache (looked up at construction and on every
// set_state; an unchanged key gives the same shared profile, so no reload).
class FilmBaseProfileKernel : public FilmKernel, public PointwiseKernel {
 public:
  FilmBaseProfileKernel(const void* command_queue, const states::FilmProfile& record,
                        const StreamColorSpace& color_space, std::int32_t kind,
                        const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination,
                        bool wait_until_completed, const std::string& library_path = {});
  ~FilmBaseProfileKernel() override;

  // With a profile holding the under, normal and over LUTs, the profile launch; otherwise a
  // copy of the source.
  void process() override;
  using Kernel::process;
  // False without the three exposures: the copy hands the frame on unchanged.
  bool pointwise_arguments(CommandEncoder& encoder) override;
  // 2 under, 3 normal, 4 over (LUT slots 0 to 2), 5 opacity (remapped), 6 iso_index (raw),
  // 7 mixing_opacity e^(-0.5 (2 iso)^2), 8 compression_enabled, 9 compression_impact (remapped),
  // 10 compensate_paper.
  void setup(CommandEncoder& encoder) override;

  const states::FilmProfile& get_record() const { return record_; }
  const StreamColorSpace& get_color_space() const { return color_space_; }
  std::int32_t get_kind() const { return kind_; }
  // Empty when no profile is loaded.
  const std::shared_ptr<FilmProfile>& get_profile() const { return profile_; }

 protected:
  // Keeps the record, space and kind and replaces the profile by the cache's answer for them:
  // the record's profile file inside its container, with its cache folder.
  void refresh(const states::FilmProfile& record, const StreamColorSpace& color_space, std::int32_t kind);

 private:
  states::FilmProfile record_;
  StreamColorSpace color_space_;
  std::int32_t kind_ = 0;
  std::shared_ptr<FilmProfile> profile_;
  std::unique_ptr<PassKernel> pass_;  // the copy without a profile, made on first need
};

// The negative: State.film on State.input.space, kind 2.
class FilmProfileKernel : public FilmBaseProfileKernel {
 public:
  FilmProfileKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                    const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                    const std::string& library_path = {});
  void set_state(const State& state) override;
};

// The print stock: State.print_options.print_media on State.input.space, kind 2, always without
// the compression steps (its compression_enabled is cleared).
class FilmPrintProfileKernel : public FilmBaseProfileKernel {
 public:
  FilmPrintProfileKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                         const std::string& library_path = {});
  void set_state(const State& state) override;
};

}  // namespace lumidrex
