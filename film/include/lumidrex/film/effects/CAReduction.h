#pragma once
// Chromatic-aberration reduction: bright edges of a downscaled copy give a fringe mask, and
// the source's Lab chroma is replaced there by the copy's averaged chroma.

#include <memory>

#include "lumidrex/film/PointwiseKernel.h"
#include "lumidrex/film/ReducedPasses.h"
#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/state/State.h"

namespace lumidrex {

// The launches of kernel_ca_reduction_overlay (source W1, destination W3) and
// kernel_ca_reduction (source, destination). Reads input.ca_reduction. In a chain its final
// mix is the first step of a fused pass: the maps are made from the pass's source first.
class CAReductionKernel : public ResampleKernel, public PointwiseKernel {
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

  // The fused step: kernel_ca_reduction on the maps of the last prepare, at arguments 2 (maps),
  // 3 (their positions in the frame), 4 and 5 (their width and height).
  const std::string& step_name() const override;
  bool fuses() const override { return !get_stage_passes(); }
  bool leads_pass() const override { return true; }
  // The working maps of a source for a destination; false for a format the buffer passes do
  // not take.
  bool prepare(const std::shared_ptr<TextureHolder>& source,
               const std::shared_ptr<TextureHolder>& destination) override;
  bool pointwise_arguments(CommandEncoder& encoder) override;
  void release() override;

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
  void make_maps(const std::shared_ptr<TextureHolder>& source, const TextureHolder& destination);

  State state_;
  std::shared_ptr<TextureHolder> destination_;
  std::shared_ptr<TextureHolder> w1_, w2_, w3_;  // held during process only
  // The working maps (the chroma-averaged copy in red, green and blue, the mask's weighted sum
  // in alpha) and their sample positions in the destination, from make_maps to release.
  std::shared_ptr<MemoryHolder> maps_, map_positions_;
  std::int32_t map_w_ = 0, map_h_ = 0;
  std::unique_ptr<Kernel> overlay_;
  std::unique_ptr<Kernel> reduction_;
  StageObserver observer_;
  bool stage_passes_ = false;
};

}  // namespace lumidrex
