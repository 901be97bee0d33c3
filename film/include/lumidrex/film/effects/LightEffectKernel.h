#pragma once
// What halation and bloom share around their passes: the folded passes by default, the stage
// passes (each on a work texture of its own, seen by an observer) on request, and the
// visible-frame mask of the OverscanMask mix-in.

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/OverscanMask.h"
#include "lumidrex/film/ReducedPasses.h"

namespace lumidrex {

class LightEffectKernel : public StateKernel, public OverscanMask {
 public:
  LightEffectKernel(const void* command_queue, const std::string& kernel_name, const State& state,
                    const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination,
                    bool wait_until_completed, const std::string& library_path = {});
  ~LightEffectKernel() override;

  using StateKernel::process;
  // The folded passes, or the stage passes when they are asked for or the formats do not fold;
  // the stage passes' work textures go back to the pool at the end, also on an error.
  void process() override;

  // Sees the stage passes' work textures; an observer selects the stage passes.
  void set_stage_observer(StageObserver observer) { observer_ = std::move(observer); }
  // Every pass on a work texture of its own (the reference of the folded passes); off by default.
  void set_stage_passes(bool on) { stage_passes_ = on; }
  bool get_stage_passes() const { return stage_passes_ || observer_; }

 protected:
  // The working-size maps and the full-size composite, from source into destination (both set).
  virtual void process_folded(const std::shared_ptr<TextureHolder>& source,
                              const std::shared_ptr<TextureHolder>& destination) = 0;
  virtual void process_stages() = 0;
  // Drops the work textures of the stage passes.
  virtual void release_work_textures() = 0;

  const StageObserver& observer() const { return observer_; }

 private:
  StageObserver observer_;
  bool stage_passes_ = false;
};

}  // namespace lumidrex
