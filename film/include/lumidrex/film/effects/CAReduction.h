#pragma once
// Chromatic-aberration reduction: bright edges of a downscaled copy give a fringe mask, and
// the source's Lab chroma is replaced there by the copy's averaged chroma.

#include <memory>

#include "lumidrex/film/ReducedPasses.h"
#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/state/State.h"

namespace lumidrex {

// The launches of kernel_ca_reduction_overlay (source W1, destination W3) and
// kernel_ca_reduction (source, destination). Reads input.ca_reduction.
class CAReductionKernel : public ResampleKernel {
 public:
  CAReductionKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                    const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                    const std::string& library_path = {});
  ~CAReductionKernel() override;

  void set_state(const State& state);
  const State& get_state() const { return state_; }

  // The kernel's own destination; the inherited slot holds the working copy during process.
  const std::shared_ptr<TextureHolder>& get_destination() const override;
  void set_destination(const std::shared_ptr<TextureHolder>& destination) override;

  using Kernel::process;
  // Downscale, blur, edges, fringe path, dilate and chroma average at the working size, then
  // the full-size chroma mix into the destination.
  void process() override;

  // Width and height of the working copy of a source: scaled to basic_size lines, never up.
  static std::pair<std::uint64_t, std::uint64_t> working_size(std::uint64_t width, std::uint64_t height,
                                                              float basic_size);

  // Sees "working", "blurred", "edges", "path", "dilated" and "averaged". An observer selects
  // the stage passes.
  void set_stage_observer(StageObserver observer) { observer_ = std::move(observer); }
  // Every pass on a work texture of its own, in the order above (the reference of the folded
  // passes); off by default.
  void set_stage_passes(bool on) { stage_passes_ = on; }
  bool get_stage_passes() const { return stage_passes_ || observer_; }

 private:
  void process_stages();

  State state_;
  std::shared_ptr<TextureHolder> destination_;
  std::shared_ptr<TextureHolder> w1_, w2_, w3_;  // held during process only
  std::unique_ptr<Kernel> overlay_;
  std::unique_ptr<Kernel> reduction_;
  StageObserver observer_;
  bool stage_passes_ = false;
};

}  // namespace lumidrex
