/*
 * Keeps an overscan mask with the listeners to call when a new one is published, and binds it to
 * kernels. A kernel slot gets a texture even when no mask is set.
 */
#include "lumidrex/film/OverscanMask.h"

#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {

void MaskArgument::bind(CommandEncoder& encoder, std::uint32_t index, const void* command_queue) {
  if (mask_) {
    encoder.set(mask_, index);
    return;
  }
  if (!placeholder_) {
    TextureDesc desc;
    desc.width = 1;
    desc.height = 1;
    placeholder_ = TexturePool::shared().texture(command_queue, desc, true);
  }
  encoder.set(placeholder_, index);
}

namespace impl {
// Destroyed in reverse order: the listeners first, then the mask.
struct OverscanMaskImpl {
  MaskArgument mask;
  std::list<OverscanMask::Listener> listeners;
};
}  // namespace impl

OverscanMask::OverscanMask() : impl_(std::make_shared<impl::OverscanMaskImpl>()) {}
OverscanMask::~OverscanMask() = default;

void OverscanMask::set_overscan_mask(const std::shared_ptr<TextureHolder>& mask) { impl_->mask.set(mask); }
const std::shared_ptr<TextureHolder>& OverscanMask::get_overscan_mask() const { return impl_->mask.get(); }

OverscanMask::Listener& OverscanMask::add_listener(const Listener& listener) {
  // A std::list never moves its elements, so the returned reference stays valid as more listeners
  // are added.
  return impl_->listeners.emplace_back(listener);
}

std::list<OverscanMask::Listener>& OverscanMask::get_listeners() { return impl_->listeners; }

void OverscanMask::publish_overscan_mask(const std::shared_ptr<TextureHolder>& mask) {
  // Stored before the listeners run, so one that reads the mask sees the new one.
  set_overscan_mask(mask);
  for (auto& listener : get_listeners()) listener();
}

void OverscanMask::bind_overscan_mask(CommandEncoder& encoder, std::uint32_t index, const void* command_queue) {
  impl_->mask.bind(encoder, index, command_queue);
}

}  // namespace lumidrex
