#pragma once
// Halation and bloom together: both rendered from the same source frame (neither sees the
// other's result) and combined in one pass.

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/OverscanMask.h"

namespace lumidrex {

// kernel_halation_bloom_mixer. Each process() builds a HalationKernel and a FilmBloomKernel for
// the enabled effects on the kept State, runs them from the source into two pool textures of
// the source's size and drops them. The bloom always renders its added light only, the
// halation always the full frame; the user's mask views decide the mix.
class HalationBloomMixer : public StateKernel {
 public:
  HalationBloomMixer(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                     const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                     const std::string& library_path = {});
  ~HalationBloomMixer() override;

  // Keeps the two mask-view flags of the state, then a copy with the bloom's mask view on and
  // the halation's off.
  void set_state(const State& state) override;
  // Handed on to both effect kernels; nullptr: no mask.
  void set_overscan_mask(const std::shared_ptr<TextureHolder>& mask) { overscan_mask_.set(mask); }
  const std::shared_ptr<TextureHolder>& get_overscan_mask() const { return overscan_mask_.get(); }

  using StateKernel::process;
  // Needs a source texture.
  void process() override;
  // 2 bloom result, 3 halation result, 4 bloom_enabled, 5 halation_enabled, 6 bloom_mask_mode,
  // 7 halation_mask_mode (the user's flags).
  void setup(CommandEncoder& encoder) override;

  // Each effect rendered apart by its stage passes into a result of the source's size, then
  // mixed (the reference of the folded passes); off by default.
  void set_stage_passes(bool on) { stage_passes_ = on; }
  bool get_stage_passes() const { return stage_passes_; }

 private:
  void process_stages();

  bool bloom_mask_view_ = false;
  bool halation_mask_view_ = false;
  // The effect results of the running process(); empty between frames.
  std::shared_ptr<TextureHolder> bloom_, halation_;
  MaskArgument overscan_mask_;
  bool stage_passes_ = false;
};

}  // namespace lumidrex
