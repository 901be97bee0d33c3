/*
 * Builds a chain of output blend, gate weave and colour overlays from the include flags of a
 * State, and later switches its items without rebuilding it. The constructor creates the kernels,
 * keeps them in kernels_ and adds them in chain order. update() then hands new settings to the
 * members that exist and enables or disables them. A kernel whose include flag was off stays null,
 * so later uses test the pointer first.
 */
#include "lumidrex/film/processor/Post.h"

namespace lumidrex::processor {

std::vector<NamedKernel> PostKernels::named() const {
  return {{"stream_in", stream_in},       {"stream_out", stream_out},
          {"false_colors", false_colors}, {"clipping_colors", clipping_colors},
          {"output_blend", output_blend}, {"gate_weave", gate_weave}};
}

Post::Post(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
           const std::shared_ptr<TextureHolder>& blend_source, const std::shared_ptr<TextureHolder>& destination,
           bool wait_until_completed, const std::string& library_path)
    : Filter(command_queue, source, destination, wait_until_completed, library_path) {
  set_name("Post Filter");
  const void* queue = command_queue;
  const bool wait = wait_until_completed;
  const std::string& library = library_path;
  auto& k = kernels_;
  const auto& output = state.output;

  if (output.include) {
    k.output_blend = std::make_shared<OutputBlendKernel>(queue, state, blend_source, nullptr, nullptr, wait, library);
    add(k.output_blend, true, true);
  }
  if (state.gate_weave.include) {
    k.gate_weave = std::make_shared<GateWeaveKernel>(queue, state, nullptr, nullptr, wait, library);
    add(k.gate_weave, true, false);
  }
  if (output.false_colors.include || output.clipping_colors.include) {
    // The stream pair brackets the overlays: both use the input space, stream_in inverse and
    // stream_out forward.
    if (state.input.camera.include || state.input.include) {
      k.stream_in = std::make_shared<StreamTransform>(queue, nullptr, nullptr, state.input.space, QVRT_Inverse, 1.0f,
                                                      wait, library);
      k.stream_out = std::make_shared<StreamTransform>(queue, nullptr, nullptr, state.input.space, QVRT_Forward, 1.0f,
                                                       wait, library);
      add(k.stream_in, true, true);
    }
    if (output.false_colors.include) {
      k.false_colors = std::make_shared<FalseColorsKernel>(queue, source, nullptr, wait, library);
      add(k.false_colors, true, false);
    }
    if (output.clipping_colors.include) {
      k.clipping_colors = std::make_shared<ClippingColorsKernel>(queue, source, nullptr, wait, library);
      add(k.clipping_colors, true, true);
    }
    // Built beside stream_in but added only now, because the chain order is the order of the add()
    // calls and the forward transform has to follow the overlays.
    if (k.stream_out) add(k.stream_out, true, true);
  }
}

Post::~Post() = default;

void Post::set_blend_source(const std::shared_ptr<TextureHolder>& blend_source) {
  if (kernels_.output_blend) kernels_.output_blend->set_blend_source(blend_source);
}

void Post::update(const State& state) {
  auto& k = kernels_;
  const auto& output = state.output;
  if (k.output_blend) k.output_blend->set_state(state);
  if (k.gate_weave) set_enabled(k.gate_weave, state.gate_weave.enabled);
  // The transforms follow the overlays: with false colors off and clipping colors on, this ends
  // true and the pair runs; with both off, the pair is off too. An overlay that was not built does
  // not count, even when its enabled flag is set.
  bool overlay_on = false;
  if (k.false_colors) {
    k.false_colors->set_options(FalseColorsKernel::Options::from(output.false_colors));
    set_enabled(k.false_colors, output.false_colors.enabled);
    overlay_on = overlay_on || output.false_colors.enabled;
  }
  if (k.clipping_colors) {
    k.clipping_colors->set_options(ClippingColorsKernel::Options::from(output.clipping_colors));
    set_enabled(k.clipping_colors, output.clipping_colors.enabled);
    overlay_on = overlay_on || output.clipping_colors.enabled;
  }
  if (k.stream_in) set_enabled(k.stream_in, overlay_on);
  if (k.stream_out) set_enabled(k.stream_out, overlay_on);
}

}  // namespace lumidrex::processor
