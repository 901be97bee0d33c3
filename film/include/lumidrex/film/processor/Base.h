#pragma once
// The film stage of the pipeline: the tool records of one State turned into the ordered chain
// of film kernels, from the input colour-space transform to the output one.

#include <memory>
#include <string>
#include <vector>

#include "lumidrex/film/effects/Bloom.h"
#include "lumidrex/film/effects/CAReduction.h"
#include "lumidrex/film/effects/CameraProfile.h"
#include "lumidrex/film/effects/ColorHead.h"
#include "lumidrex/film/effects/FilmCompression.h"
#include "lumidrex/film/effects/FilmDamage.h"
#include "lumidrex/film/effects/FilmExpand.h"
#include "lumidrex/film/effects/FilmGrain.h"
#include "lumidrex/film/effects/FilmNormalize.h"
#include "lumidrex/film/effects/FilmPrint.h"
#include "lumidrex/film/effects/FilmProfile.h"
#include "lumidrex/film/effects/FilmSaturation.h"
#include "lumidrex/film/effects/Halation.h"
#include "lumidrex/film/effects/HalationBloomMixer.h"
#include "lumidrex/film/effects/Overscan.h"
#include "lumidrex/film/effects/ScanGrain.h"
#include "lumidrex/film/effects/SourceBoost.h"
#include "lumidrex/film/effects/StreamTransform.h"
#include "lumidrex/film/effects/Vignette.h"
#include "lumidrex/film/effects/WhiteBalance.h"
#include "lumidrex/film/processor/Filter.h"
#include "lumidrex/film/processor/NamedKernel.h"
#include "lumidrex/state/State.h"

namespace lumidrex::processor {

// The print-log space of the print stage: identity function, the embedded Cineon log table pair
// (forward and inverse), id "cineon_print_log", name "Cineon Film Log". Made once per process.
const StreamColorSpace& cineon_print_log_space();

// The kernels a Base holds, in declaration order; each stays empty when the State's build flags
// did not ask for it.
struct BaseKernels {
  std::shared_ptr<StreamTransform> stream_in;     // input space into the working space
  std::shared_ptr<StreamTransform> stream_out;    // and back
  std::shared_ptr<StreamTransform> stream_print;  // print-log transform after the print profile
  std::shared_ptr<SourceBoost> source_boost;
  std::shared_ptr<FilmCompression> film_compression;
  std::shared_ptr<CameraProfileKernel> camera_profile;
  std::shared_ptr<CAReductionKernel> ca_reduction;
  std::shared_ptr<WBKernel> white_balance;
  std::shared_ptr<FilmGrainKernel> film_grain;         // grain type 0
  std::shared_ptr<ScanGrainKernel> scan_grain;         // grain type 1
  std::shared_ptr<HalationKernel> halation;            // halation alone
  std::shared_ptr<FilmBloomKernel> bloom;              // bloom alone
  std::shared_ptr<HalationBloomMixer> halation_bloom;  // both, built together
  std::shared_ptr<FilmNormalizeKernel> film_normalize;
  std::shared_ptr<FilmProfileKernel> film_profile;
  std::shared_ptr<FilmPrintProfileKernel> print_profile;
  std::shared_ptr<FilmExpandKernel> expand;
  std::shared_ptr<FilmPrintKernel> film_print;
  std::shared_ptr<FilmSaturationKernel> saturation;
  std::shared_ptr<ColorHeadKernel> color_head;
  std::shared_ptr<VignetteKernel> vignette;
  std::shared_ptr<FilmDamageKernel> film_damage;
  std::shared_ptr<OverscanKernel> overscan;

  // Every member, built or not, in declaration order.
  std::vector<NamedKernel> named() const;
};

// "Base Filter". The build flags (byte 0 of the tool records) decide at construction which
// kernels exist and in which order they run; update() pushes a State into them and switches
// them on and off, never adding or removing one. Always held through a shared pointer.
//
// Chain order (a kernel only when its build flags ask for it): stream_in, source_boost,
// camera_profile, ca_reduction, white_balance, film_compression, halation_bloom or halation,
// bloom, vignette, overscan, film_grain, scan_grain, film_print, film_normalize, film_profile,
// print_profile, stream_print, expand, color_head, film_damage, saturation, stream_out.
//
// The overscan kernel hands each new gate mask to the masked kernels through listeners. Those
// that run before it (halation, bloom) get a run's mask for their next run; those after it
// (grain, colour head, film damage) the mask of the same run.
class Base : public Filter {
 public:
  Base(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
       const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
       const std::string& library_path = {});
  ~Base() override;
  Base(const Base&) = delete;
  Base& operator=(const Base&) = delete;

  // The region mask of the owner, given to the masked kernels as their Kernel mask while the
  // overscan is off.
  void set_mask(const std::shared_ptr<TextureHolder>& mask);
  const std::shared_ptr<TextureHolder>& get_mask() const { return mask_; }

  // Pushes the State into the kernels and switches the chain's items. With the overscan off,
  // every kernel that takes the gate mask binds the 1x1 placeholder again. Exceptions of a
  // kernel's set_state (a profile that cannot be loaded) leave; steps done stay done.
  void update(const State& state);

  const BaseKernels& kernels() const { return kernels_; }

 private:
  void build(const State& state);
  // With the overscan built: registers a listener that hands each new gate mask to the
  // kernel's set_overscan_mask while the kernel exists.
  template <class K>
  void listen(const std::shared_ptr<K>& kernel);
  // Every kernel that takes the gate mask binds the 1x1 placeholder again.
  void drop_gate_masks();

  BaseKernels kernels_;
  std::shared_ptr<TextureHolder> mask_;
};

}  // namespace lumidrex::processor
