#pragma once
// The film-gate layer of one frame: the gate frame's four pieces and the two perforation
// strips from the gate cache, composed in one launch of kernel_lumidrex_overscan.

#include <memory>
#include <string>

#include "lumidrex/film/gate/OverscanBundleDefinition.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/state/Overscan.h"
#include "shared/OverscanParams.h"

namespace lumidrex {

// kernel_lumidrex_overscan: 0 inTexture (bound, not read), 1 outTexture, 2 to 5 the gate
// pieces left, right, top, bottom, 6 and 7 the left and right strips, 8 damage_mask, 9 the
// parameter buffer. The launch covers the destination.
class OverscanAssembleKernel : public Kernel {
 public:
  OverscanAssembleKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination,
                         const std::shared_ptr<TextureHolder>& gate_left,
                         const std::shared_ptr<TextureHolder>& gate_right,
                         const std::shared_ptr<TextureHolder>& gate_top,
                         const std::shared_ptr<TextureHolder>& gate_bottom,
                         const std::shared_ptr<TextureHolder>& perforation_left,
                         const std::shared_ptr<TextureHolder>& perforation_right, const overscan_params_t& params,
                         bool wait_until_completed, const std::string& library_path = {});
  ~OverscanAssembleKernel() override;

  using Kernel::process;
  // Uploads the parameters into a new buffer, makes the damage mask (the destination's size)
  // on the first call, and launches.
  void process() override;

  // 1 where film shows, 0 inside the perforation holes; empty before the first launch.
  const std::shared_ptr<TextureHolder>& get_damage_mask() const { return damage_mask_; }

 private:
  std::shared_ptr<TextureHolder> placeholder() const;

  overscan_params_t params_;
  std::shared_ptr<TextureHolder> gate_left_, gate_right_, gate_top_, gate_bottom_;
  std::shared_ptr<TextureHolder> perforation_left_, perforation_right_;
  std::shared_ptr<TextureHolder> damage_mask_;
  std::shared_ptr<MemoryHolder> buffer_;
};

class OverscanAssembler {
 public:
  struct GateLayer {
    std::shared_ptr<TextureHolder> image;        // gate and strips, alpha as coverage
    std::shared_ptr<TextureHolder> damage_mask;  // same size: 1 where film shows, 0 in the holes
  };

  // What the layer is composed from: the fitted gate frame's size, its pieces (top and bottom
  // may be empty), the strips and the launch's parameters.
  struct Pieces {
    TextureDesc desc;
    std::shared_ptr<TextureHolder> gate_left, gate_right, gate_top, gate_bottom;
    std::shared_ptr<TextureHolder> perforation_left, perforation_right;
    overscan_params_t params{};
  };
  // Only the source's description and queue are used.
  OverscanAssembler(const std::shared_ptr<TextureHolder>& source,
                    const std::shared_ptr<const OverscanBundleDefinition>& bundle, const states::Overscan& overscan);

  // The layer at the size of the gate frame fitted to the source (which may be larger), or
  // empty when the gate cache has no gate frame, side piece or strip for it.
  std::shared_ptr<GateLayer> assemble();
  // The gate cache's pieces for this frame (the same requests as assemble), or empty as there.
  std::shared_ptr<Pieces> pieces();

 private:
  std::shared_ptr<TextureHolder> source_;
  std::shared_ptr<const OverscanBundleDefinition> bundle_;
  states::Overscan overscan_;
};

}  // namespace lumidrex
