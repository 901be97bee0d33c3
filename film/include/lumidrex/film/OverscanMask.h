#pragma once
// The visible-frame mask of the film gate (1 where film shows, 0 in the perforation holes) and
// its hand-over from the overscan kernel to the kernels that must not act outside the frame.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "lumidrex/gpu/CommandEncoder.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

// A mask argument of a kernel: the texture set last, or, while none is set, a 1x1 placeholder,
// which the device helpers read as "no mask" (has_overscan_mask, overscan_mask_weight).
class MaskArgument {
 public:
  void set(const std::shared_ptr<TextureHolder>& mask) { mask_ = mask; }
  const std::shared_ptr<TextureHolder>& get() const { return mask_; }
  // Binds the mask, or the placeholder (one 1x1 pool texture per argument, kept).
  void bind(CommandEncoder& encoder, std::uint32_t index, const void* command_queue);

 private:
  std::shared_ptr<TextureHolder> mask_;
  std::shared_ptr<TextureHolder> placeholder_;
};

namespace impl {
struct OverscanMaskImpl;
}

// Mix-in of the overscan kernel and of the kernels it masks (halation, bloom, vignette, film
// grain): the last base, after the Kernel chain. The overscan kernel publishes each new mask;
// the pipeline's listeners hand it on; the masked kernels bind the mask stored here. Kernels
// that take the mask without the mix-in keep a MaskArgument and a setter of the same name,
// set_overscan_mask, so that every listener calls one name.
class OverscanMask {
 public:
  using Listener = std::function<void()>;

  OverscanMask();
  virtual ~OverscanMask();

  // Replaces the stored mask; an empty pointer means no mask (the 1x1 placeholder is bound).
  virtual void set_overscan_mask(const std::shared_ptr<TextureHolder>& mask);
  // The stored mask, empty until one is set.
  virtual const std::shared_ptr<TextureHolder>& get_overscan_mask() const;
  // Appends a copy of the listener and returns the stored one.
  virtual Listener& add_listener(const Listener& listener);
  // The listeners in the order they were added.
  virtual std::list<Listener>& get_listeners();

  // Stores the mask, then calls every listener in order on this thread, so each sees it.
  void publish_overscan_mask(const std::shared_ptr<TextureHolder>& mask);
  // Binds the stored mask (or the placeholder) at index, for a kernel's overscan_mask argument.
  void bind_overscan_mask(CommandEncoder& encoder, std::uint32_t index, const void* command_queue);

 private:
  std::shared_ptr<impl::OverscanMaskImpl> impl_;
};

}  // namespace lumidrex
