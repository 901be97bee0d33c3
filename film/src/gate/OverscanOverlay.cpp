/*
 * Centres an overlay texture on the destination and hands it to the GPU kernel together with its
 * opacity, flip flags and offset. The constructor stores the overlay and options, while setup()
 * works out the offset from the destination it finds at that call, so a destination of another
 * size moves the overlay with it.
 */
#include "lumidrex/film/gate/OverscanOverlay.h"

#include <cstdint>

namespace lumidrex {

OverscanOverlayKernel::OverscanOverlayKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                                             const std::shared_ptr<TextureHolder>& destination,
                                             const std::shared_ptr<TextureHolder>& overlay, const Options& options,
                                             bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, "kernel_lumidrex_overscan_overlay", source, destination, wait_until_completed,
             library_path),
      overlay_(overlay),
      options_(options) {
  set_writes_every_texel(true);
}

OverscanOverlayKernel::~OverscanOverlayKernel() = default;

void OverscanOverlayKernel::setup(CommandEncoder& encoder) {
  const auto& destination = get_destination();
  if (destination && overlay_) {
    // Both sizes become floats before the subtraction, since an unsigned difference would wrap for
    // an overlay larger than the destination: 1000 against 1920 gives -460. Odd differences keep
    // their half: 1921 against 1000 gives 460.5.
    const auto half_difference = [](std::uint64_t outer, std::uint64_t inner) {
      return (static_cast<float>(outer) - static_cast<float>(inner)) / 2.0f;
    };
    offset_ = math::float2{half_difference(destination->get_width(), overlay_->get_width()),
                           half_difference(destination->get_height(), overlay_->get_height())};
  }
  encoder.set(overlay_, 2);
  encoder.set(options_.opacity, 3);
  encoder.set(static_cast<std::uint32_t>(options_.is_h_flipped ? 1 : 0), 4);
  encoder.set(static_cast<std::uint32_t>(options_.is_v_flipped ? 1 : 0), 5);
  encoder.set(offset_, 6);
}

}  // namespace lumidrex
