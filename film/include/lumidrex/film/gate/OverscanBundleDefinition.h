#pragma once
// One built-in film format: its gate window, gate shapes and perforation strips, and the
// geometry that places a picture in its gate.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lumidrex/core/Vector.h"
#include "lumidrex/film/ImageSet.h"
#include "lumidrex/gpu/TextureDesc.h"
#include "lumidrex/state/Overscan.h"
#include "lumidrex/state/PatchState.h"

namespace lumidrex {

// One gate shape or one perforation record of a format.
struct PatchDefinition {
  states::PatchState patch;          // name and id of the shape or perforation preset
  const ImageSet* images = nullptr;  // its frames; not owned, outlives every record
  bool left = false;                 // perforations on the left side of the frame
  bool right = false;                // perforations on the right side of the frame
  float shape_value = 0.f;           // per-shape number; 0 on perforation records
};

struct OverscanBundleDefinition {
  std::string id;  // the repository key's text, and the id of states::Overscan
  std::string name;
  std::vector<std::uint32_t> types;
  float aspect_ratio = 0.f;
  // Point 0: canvas size (width, height) of the gate artwork; points 1 to 4: the window's
  // corners top-left, bottom-left, bottom-right, top-right (y grows downwards).
  std::array<math::float2, 5> window;
  std::vector<PatchDefinition> shapes;  // Neat Normal, Neat Sharp, Neat Rounded, OFF
  PatchDefinition perforation_negative;  // perforation mode 0
  PatchDefinition perforation_positive;  // perforation mode 1
  float perforation_exposure = 0.f;      // stops added to the overscan exposure for the strips

  // Window centre as a fraction of the canvas.
  math::float2 gate_center() const;
  // Window size in canvas pixels.
  math::float2 gate_size() const;
  // The first shape whose id equals shape_id exactly; throws std::runtime_error with
  // "Lumidrex error: Gate <id> not found: " when there is none.
  const PatchDefinition& find_gate_shape(const std::string& shape_id) const;
  // The zoom that makes a picture of target's proportions fill the window; only widths and
  // heights are read.
  float fill_zoom(const TextureDesc& target, const TextureDesc& image) const;
  // The overscan's scale mapped onto 1 .. fill_zoom.
  float scale_zoom(const states::Overscan& overscan, const TextureDesc& target, const TextureDesc& image) const;
  // The overscan's lens zoom mapped, inverted, onto the smaller of fill_zoom and its inverse .. 1.
  float lens_zoom(const states::Overscan& overscan, const TextureDesc& target, const TextureDesc& image) const;
  // image with the size at which a gate image is laid over target: target's height with
  // image's aspect when fit_height is set, else target's width scaled by scale_zoom.
  TextureDesc gate_texture_desc(const states::Overscan& overscan, const TextureDesc& target, const TextureDesc& image,
                                bool fit_height) const;
};

// Whether two definitions draw the same frames: the same image sets, in the same places, for
// every gate shape and both perforation records.
bool same_frames(const OverscanBundleDefinition& a, const OverscanBundleDefinition& b);

// The seven built-in formats in table order, made once and never changed.
const std::vector<OverscanBundleDefinition>& overscan_bundle_definitions();

}  // namespace lumidrex
