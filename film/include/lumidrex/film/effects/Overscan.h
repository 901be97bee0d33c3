#pragma once
// Overscan: the picture placed in the opening of a film gate of the chosen format, with the
// gate's edge and perforations around it, and the visible-frame mask for the other effects.

#include <memory>
#include <string>

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/OverscanMask.h"
#include "lumidrex/film/gate/OverscanBundleDefinition.h"

namespace lumidrex {

// Where the picture goes in its gate: all in frame fractions, in single precision.
struct OverscanGeometry {
  float fill = 1.0f;   // zoom that makes the picture fill the gate window
  float scale = 1.0f;  // the overscan's scale mapped onto 1 .. fill
  float lens = 1.0f;   // shrink of the picture about its centre (at most 1)
  float k = 1.0f;      // (fill - scale) / (fill - 1); 1 when fill is exactly 1
  float ex = 0.0f;     // horizontal offset of the window's centre, mirrored with flip
  float ey = 0.0f;     // vertical offset of the window's centre
  float tx = 0.0f, ty = 0.0f;  // the picture's move: window centre offset plus the user's offset
};

// For a picture of desc (already turned when the film lies horizontally).
OverscanGeometry overscan_geometry(const OverscanBundleDefinition& definition, const states::Overscan& overscan,
                                   const TextureDesc& desc);

// On kernel_lumidrex_pass for its fallback copy. process() places the picture with the
// transform kernel, draws the vignette under the gate (when on), lays the gate layer over it and
// publishes the mask: the mix-in stores it, then every listener runs, in order. Without overscan,
// a known format or a gate layer it copies the source (or runs the vignette) and publishes
// nothing; a mask it holds from earlier is then dropped and the listeners told, so the masked
// kernels bind the 1x1 placeholder. A region (Kernel::get_mask: a float texture whose first
// texel holds the window's x, y, w, h in fractions of the full frame) places the source in its
// full frame first and returns only the window.
class OverscanKernel : public StateKernel, public OverscanMask {
 public:
  OverscanKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                 const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                 const std::string& library_path = {});
  ~OverscanKernel() override;

  // Switching the overscan off drops a held mask at once (the listeners are told).
  void set_state(const State& state) override;
  using StateKernel::process;
  void process() override;
  // The picture's placement, the vignette under the gate, the gate layer and its two overlays in
  // one pass (on by default) or as their separate kernels; both give the same frame and mask.
  void set_one_pass(bool on);

 private:
  void fallback();
  void drop_mask();
  bool compose(const std::shared_ptr<TextureHolder>& src, const std::shared_ptr<TextureHolder>& target,
               const std::shared_ptr<TextureHolder>& mask,
               const std::shared_ptr<const OverscanBundleDefinition>& definition, const OverscanGeometry& g,
               const states::Vignette* vignette);
  bool one_pass_ = true;
};

}  // namespace lumidrex
