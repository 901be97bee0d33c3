#pragma once
// The fused per-pixel pass of a chain: consecutive per-pixel film kernels (PointwiseKernel) run
// as one launch, one read and one write of the frame.

#include <memory>
#include <string>
#include <vector>

#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/MemoryHolder.h"

namespace lumidrex {

// kernel_lumidrex_fused_pass. Each kernel becomes a step with the arguments its own setup sets
// (PointwiseKernel::pointwise_arguments, called at each launch), so the pass follows every
// set_state, gate mask and blend source of its kernels. Each 3D table is read from a float4
// buffer (TableBuffers); the film and print profiles' two exposure tables are mixed once into
// one. A kernel that would hand the frame on unchanged is left out. A work item reads, of the
// texture it writes, only the texels of its own run of pixels, so the pass may run in place.
// A kernel that leads a pass (PointwiseKernel::leads_pass) is its first step: its maps are made
// from the pass's source before the launch.
class FusedPass : public Kernel {
 public:
  FusedPass(const void* command_queue, bool wait_until_completed, const std::string& library_path = {});
  ~FusedPass() override;

  // A PointwiseKernel of a kind the pass has a step for.
  static bool can_fuse(const Kernel& kernel);
  // A kernel that starts a fused pass of its own.
  static bool leads(const Kernel& kernel);

  // The kernels of the next launches, in chain order; each passes can_fuse, only the first leads.
  void set_kernels(std::vector<std::shared_ptr<Kernel>> kernels);
  const std::vector<std::shared_ptr<Kernel>>& get_kernels() const { return kernels_; }

  // One work item for each run of QVRT_LANES pixels of a destination row.
  using Kernel::process;
  void process() override;

  // 2 steps, 3 step count, 4 gate mask (the colour head's bound mask, else a 1x1 texture of the
  // pass's own, which the device reads as no mask), 5 blend source
  // (the output blend's, else the source), 6 to 13 the tables (a one-texel placeholder unused),
  // 14 and 15 the CA reduction's maps and their positions (the placeholder without).
  void setup(CommandEncoder& encoder) override;

 private:
  std::vector<std::shared_ptr<Kernel>> kernels_;
  std::shared_ptr<MemoryHolder> steps_;        // the last launch's, kept until the next
  std::vector<std::shared_ptr<MemoryHolder>> tables_;
  std::shared_ptr<MemoryHolder> no_table_;
  std::shared_ptr<TextureHolder> no_mask_;
  bool skip_first_ = false;  // the leading kernel ran alone this launch
};

}  // namespace lumidrex
