/*
 * Draws the gate frame and perforation strips of one film frame into a layer of their own.
 * pieces() asks the shared cache for the cut gate and two strips and works out the shader
 * parameters; assemble() runs OverscanAssembleKernel on them and returns the layer with its damage
 * mask. The gate must come first, because its side pieces set the height of the strips. The source
 * texture supplies only its size and command queue here.
 */
#include "lumidrex/film/gate/OverscanAssembler.h"

#include <utility>

#include "lumidrex/film/gate/GateCache.h"
#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {

OverscanAssembleKernel::OverscanAssembleKernel(
    const void* command_queue, const std::shared_ptr<TextureHolder>& source,
    const std::shared_ptr<TextureHolder>& destination, const std::shared_ptr<TextureHolder>& gate_left,
    const std::shared_ptr<TextureHolder>& gate_right, const std::shared_ptr<TextureHolder>& gate_top,
    const std::shared_ptr<TextureHolder>& gate_bottom, const std::shared_ptr<TextureHolder>& perforation_left,
    const std::shared_ptr<TextureHolder>& perforation_right, const overscan_params_t& params,
    bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, "kernel_lumidrex_overscan", source, destination, wait_until_completed, library_path),
      params_(params),
      gate_left_(gate_left),
      gate_right_(gate_right),
      gate_top_(gate_top),
      gate_bottom_(gate_bottom),
      perforation_left_(perforation_left),
      perforation_right_(perforation_right) {
  // The body never reads inTexture, so the destination may be bound there as well.
  set_reads_own_texel_only(true);
  // Captures this, so the kernel must stay at its address until the handler has run. The slot
  // numbers have to match the arguments of the shader.
  encode_handler = [this](CommandEncoder& encoder) {
    encoder.set(gate_left_, 2);
    encoder.set(gate_right_, 3);
    // A frame too narrow for a middle half has no top and bottom pieces: a transparent texel.
    encoder.set(gate_top_ ? gate_top_ : placeholder(), 4);
    encoder.set(gate_bottom_ ? gate_bottom_ : placeholder(), 5);
    encoder.set(perforation_left_, 6);
    encoder.set(perforation_right_, 7);
    // The mask and the parameter buffer are created in process(), so the handler depends on being
    // run from there.
    encoder.set_output(damage_mask_, 8);
    encoder.set(buffer_, 9);
    return CommandEncoder::Size{};
  };
}

OverscanAssembleKernel::~OverscanAssembleKernel() = default;

std::shared_ptr<TextureHolder> OverscanAssembleKernel::placeholder() const {
  TextureDesc desc;
  desc.width = 1;
  desc.height = 1;
  return TexturePool::shared().texture(get_command_queue(), desc, true);
}

// The buffer and the mask must exist before Kernel::process(). The buffer is made anew from
// params_ on each run, while the mask is kept until the destination's description changes.
void OverscanAssembleKernel::process() {
  const auto queue = get_command_queue();
  buffer_ = MemoryHolder::Make(queue, &params_, sizeof(params_), TextureDesc::kReadWrite);
  const auto& destination = get_destination();
  if (destination && (!damage_mask_ || damage_mask_->get_desc() != destination->get_desc()))
    damage_mask_ = TexturePool::shared().texture(queue, destination->get_desc());
  Kernel::process();
}

OverscanAssembler::OverscanAssembler(const std::shared_ptr<TextureHolder>& source,
                                     const std::shared_ptr<const OverscanBundleDefinition>& bundle,
                                     const states::Overscan& overscan)
    : source_(source), bundle_(bundle), overscan_(overscan) {}

// Null when the gate, one of its side pieces or either strip is missing. The top and bottom pieces
// may be null, as the kernel puts a placeholder in their slots.
std::shared_ptr<OverscanAssembler::Pieces> OverscanAssembler::pieces() {
  // Each request carries this frame's format and settings, so another render thread's
  // settings never reach this frame.
  const auto& cache = gates_cache_instance();
  const TextureDesc desc = source_->get_desc();
  const void* queue = source_->get_command_queue();
  // The false lets the bundle's zoom rule set the frame size; the strips below pass true and are
  // fitted to the height of their side piece.
  const auto gate = cache->gate_for(bundle_, overscan_, queue, desc, false);
  if (!gate || !gate->gate_left || !gate->gate_right) return nullptr;
  const auto left = cache->perforation_for(bundle_, overscan_, queue, gate->gate_left->get_desc(), true);
  if (!left || !left->texture) return nullptr;
  // A second draw: in modes 0 and 1 it differs from the left strip if the set has more than one
  // image and no other request comes in between.
  const auto right = cache->perforation_for(bundle_, overscan_, queue, gate->gate_right->get_desc(), true);
  if (!right || !right->texture) return nullptr;

  overscan_params_t params = default_overscan_params();
  // Puts the right strip flush with the right edge, as a fraction of the frame width: a 200 wide
  // strip on a 4000 wide gate starts at 1 - 0.05 = 0.95.
  params.perforation.r_offset.x =
      1.0f - static_cast<float>(right->texture->get_width()) / static_cast<float>(gate->desc.width);
  // The negative record names the sides for every mode; flipping swaps them.
  bool on_left = bundle_->perforation_negative.left, on_right = bundle_->perforation_negative.right;
  // Only the flags are swapped here, since the cache has already mirrored the gate image. Super
  // 8mm, with strips on the left, then shows them on the right.
  if (overscan_.flip) std::swap(on_left, on_right);
  // Mode 2 hides both strips, yet they are still fetched above, so a missing strip gives null in
  // this mode too.
  const float shown = overscan_.perforation_mode == 2 ? 0.0f : 1.0f;
  params.perforation.left_opacity = on_left ? shown : 0.0f;
  params.perforation.right_opacity = on_right ? shown : 0.0f;
  params.perforation.exposure = overscan_.exposure + bundle_->perforation_exposure;
  return std::make_shared<Pieces>(Pieces{gate->desc, gate->gate_left, gate->gate_right, gate->gate_top,
                                         gate->gate_bottom, left->texture, right->texture, params});
}

std::shared_ptr<OverscanAssembler::GateLayer> OverscanAssembler::assemble() {
  const auto p = pieces();
  if (!p) return nullptr;
  const void* queue = source_->get_command_queue();
  const auto layer = TexturePool::shared().texture(queue, p->desc);
  // The layer is both source and destination, which works because the shader does not read its
  // input.
  OverscanAssembleKernel kernel(queue, layer, layer, p->gate_left, p->gate_right, p->gate_top, p->gate_bottom,
                                p->perforation_left, p->perforation_right, p->params, default_wait_until_completed);
  kernel.process();
  // The mask is taken after process(), which creates it.
  return std::make_shared<GateLayer>(GateLayer{layer, kernel.get_damage_mask()});
}

}  // namespace lumidrex
