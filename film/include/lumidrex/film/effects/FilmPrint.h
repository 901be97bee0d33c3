#pragma once
// Film print: the negative printed onto print stock. The print settings are baked into a
// 65-point 3D LUT on the GPU; each frame looks every pixel up in it and mixes the result in
// by an opacity that grows as soon as a setting leaves its neutral value. Rendered LUTs are
// kept process-wide, so a look rendered once is found again by any later kernel on the queue.

#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/gpu/CLutIdentity.h"
#include "lumidrex/film/PointwiseKernel.h"

namespace lumidrex {

// The settings that shape the print LUT, as kernel_film_print_lut takes them (arguments 2 to 7).
struct PrintLutSettings {
  float exposure = 0.0f;                   // stops, raw
  std::uint32_t print_film_emulation = 0;  // the range limiter, 0 or 1
  float contrast = 0.0f;                   // tonal_contrast, remapped
  float print_density = 4.0f;              // raw
  float color_density = 0.0f;              // remapped
  std::int32_t model = 200;                // QVRT_PrintExposureModel

  static PrintLutSettings of(const states::Print& print);
  // Field by field; floats by their bit patterns, so a NaN equals itself.
  bool operator==(const PrintLutSettings& other) const;
  bool operator!=(const PrintLutSettings& other) const { return !(*this == other); }
};

// 1 with the range limiter; else min(ln(1 + 500 s), 1) with s = |exposure / 3| + |contrast| +
// |colour density|, so neutral settings give exactly 0.
float print_opacity(const states::Print& print);

namespace impl {

// Renders the print LUT of its State from a 65-point identity (kernel_film_print_lut). Every
// process() writes a new LUT texture (a pool lease), so a LUT handed out before stays as it is.
class FilmPrintKernelProfile : public lumidrex::Kernel {
 public:
  static constexpr std::uint64_t kLutSize = 65;

  // The identity LUT is built on the queue with the default wait flag and the embedded program.
  FilmPrintKernelProfile(const void* command_queue, const State& state, bool wait_until_completed,
                         const std::string& library_path = {});
  ~FilmPrintKernelProfile() override;

  void set_state(const State& state) { state_ = state; }
  const State& get_state() const { return state_; }

  // Renders the LUT of the kept State: the identity as source, a new LUT texture as destination.
  void process() override;
  // Ignores its arguments: the same as process().
  void process(const std::shared_ptr<TextureHolder>& source,
               const std::shared_ptr<TextureHolder>& destination) override;
  // 2 exposure, 3 range limiter, 4 contrast, 5 print density, 6 colour density, 7 model.
  void setup(CommandEncoder& encoder) override;

  const CLut3DIdentity& get_identity_lut() const { return *identity_; }
  // The LUT of the last process(); empty before the first.
  const std::shared_ptr<TextureHolder>& get_print_lut() const { return get_destination(); }

 private:
  State state_;
  std::shared_ptr<CLut3DIdentity> identity_;
};

}  // namespace impl

// kernel_film_print; reads print_options. Keeps the source alpha.
class FilmPrintKernel : public StateKernel, public PointwiseKernel {
 public:
  FilmPrintKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                  const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                  const std::string& library_path = {});
  ~FilmPrintKernel() override;

  // Copies the State. When the LUT settings differ from those of the LUT held, takes the LUT of
  // the new settings from the process-wide cache, which renders it only when it has none.
  void set_state(const State& state) override;

  using StateKernel::process;
  // Takes the LUT first when no set_state has yet.
  void process() override;
  // Takes the LUT first, as process() does.
  bool pointwise_arguments(CommandEncoder& encoder) override;
  // 2 the print LUT, 3 the print opacity.
  void setup(CommandEncoder& encoder) override;

  // The LUT of the current settings (65 x 65 x 65 RGBA float); empty before the first
  // set_state or process.
  const std::shared_ptr<TextureHolder>& get_print_lut() const { return lut_; }

 private:
  void take_lut();

  std::shared_ptr<TextureHolder> lut_;
  PrintLutSettings lut_settings_;
};

// The process-wide cache of print LUTs, keyed by the LUT settings, the command queue (with its
// context) and the program. Least recently used LUTs leave beyond the capacity; a kernel
// that holds one keeps it alive.
struct PrintLutCacheStats {
  std::uint64_t renders = 0;  // LUTs rendered on a miss
  std::uint64_t hits = 0;     // LUTs found
  std::uint64_t entries = 0;  // LUTs held now
};
PrintLutCacheStats print_lut_cache_stats();
// LUTs held at most (8 unless set); a smaller capacity drops the oldest at once.
void set_print_lut_cache_capacity(std::size_t entries);
std::size_t print_lut_cache_capacity();
// Drops every LUT and renderer of the cache.
void clear_print_lut_cache();

}  // namespace lumidrex
