#pragma once
// The last stage of the pipeline: the film result mixed with the unprocessed source by the
// output opacity, the gate weave, and the analysis overlays in the working colour space.

#include <memory>
#include <string>
#include <vector>

#include "lumidrex/film/effects/ClippingColors.h"
#include "lumidrex/film/effects/FalseColors.h"
#include "lumidrex/film/effects/GateWeave.h"
#include "lumidrex/film/effects/OutputBlend.h"
#include "lumidrex/film/effects/StreamTransform.h"
#include "lumidrex/film/processor/Filter.h"
#include "lumidrex/film/processor/NamedKernel.h"
#include "lumidrex/state/State.h"

namespace lumidrex::processor {

// The kernels a Post holds, in declaration order; each stays empty when not built.
struct PostKernels {
  std::shared_ptr<StreamTransform> stream_in;   // around the overlays: into the working space
  std::shared_ptr<StreamTransform> stream_out;  // and back
  std::shared_ptr<FalseColorsKernel> false_colors;
  std::shared_ptr<ClippingColorsKernel> clipping_colors;
  std::shared_ptr<OutputBlendKernel> output_blend;
  std::shared_ptr<GateWeaveKernel> gate_weave;

  // Every member, built or not, in declaration order.
  std::vector<NamedKernel> named() const;
};

// "Post Filter". Chain order: output_blend, gate_weave, stream_in, false_colors,
// clipping_colors, stream_out, each only when its build flag asks for it (the transforms only
// with an overlay and the input or camera built). Always held through a shared pointer.
class Post : public Filter {
 public:
  // blend_source: the unprocessed picture that the output blend mixes back in.
  Post(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
       const std::shared_ptr<TextureHolder>& blend_source, const std::shared_ptr<TextureHolder>& destination,
       bool wait_until_completed, const std::string& library_path = {});
  ~Post() override;
  Post(const Post&) = delete;
  Post& operator=(const Post&) = delete;

  // Replaces the output blend's blend source; nothing without an output blend.
  void set_blend_source(const std::shared_ptr<TextureHolder>& blend_source);

  // The output blend takes the State; the gate weave keeps the State of its construction and
  // only follows gate_weave.enabled; the overlays take their options and switches, and the
  // transform pair runs while an overlay that exists is on.
  void update(const State& state);

  const PostKernels& kernels() const { return kernels_; }

 private:
  PostKernels kernels_;
};

}  // namespace lumidrex::processor
