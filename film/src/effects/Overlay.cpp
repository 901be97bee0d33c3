/*
 * Lays an image over the picture, scaled to fit inside the destination with its proportions kept
 * and centred on the axis that has room left. The scaled copy is made ahead of drawing, whenever
 * the overlay or the destination changes, and is kept with the size it was made for. Processing
 * then draws with that copy, or just passes the source through when there is none.
 */
#include "lumidrex/film/effects/Overlay.h"

#include <algorithm>
#include <cmath>

#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_overlay_image";
}

OverlayKernel::OverlayKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                             const std::shared_ptr<TextureHolder>& destination,
                             const std::shared_ptr<TextureHolder>& overlay, const Options& options, int resample_mode,
                             bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, kKernelName, source, destination, wait_until_completed, library_path),
      resample_mode_(resample_mode),
      options_(options) {
  // Reads the source at its own texel (or another texture when the sizes differ).
  set_reads_own_texel_only(true);
  set_writes_every_texel(true);
  // Comes last because the fitting uses resample_mode_ and the destination held by the base class.
  set_overlay(overlay);
}

OverlayKernel::~OverlayKernel() = default;

void OverlayKernel::set_overlay(const std::shared_ptr<TextureHolder>& overlay) {
  // Overlays are compared by holder, so passing the same one again keeps the fitted copy.
  if (overlay != overlay_) {
    overlay_ = overlay;
    fitted_.reset();
  }
  update_overlay();
}

void OverlayKernel::set_destination(const std::shared_ptr<TextureHolder>& destination) {
  Kernel::set_destination(destination);
  update_overlay();
}

void OverlayKernel::update_overlay() {
  const auto& destination = get_destination();
  if (!destination || !overlay_) return;
  if (fitted_ && fitted_width_for_ == destination->get_width() && fitted_height_for_ == destination->get_height())
    return;
  fitted_.reset();  // its lease goes back before the new one is taken
  // Single precision throughout: the sizes and the centring follow float rounding.
  const float dw = static_cast<float>(destination->get_width());
  const float dh = static_cast<float>(destination->get_height());
  const float ow = static_cast<float>(overlay_->get_width());
  const float oh = static_cast<float>(overlay_->get_height());
  const float sx = dw / ow, sy = dh / oh;
  // The smaller ratio makes both sides fit: a 200x200 overlay on 1000x500 gives ratios 5 and 2.5,
  // hence 500x500. A 0/0 width ratio is NaN, which std::min would return.
  const float s = std::isnan(sx) ? sy : std::min(sx, sy);
  const float fitted_height = std::floor(oh * s);
  const float fitted_width = std::floor(s * ow);
  // Written as a negation so that NaN sizes also leave here, before the casts to integers.
  if (!(fitted_width >= 1.0f && fitted_height >= 1.0f)) return;  // nothing left to draw
  TextureDesc desc = overlay_->get_desc();
  desc.width = static_cast<std::uint64_t>(fitted_width);
  desc.height = static_cast<std::uint64_t>(fitted_height);
  auto fitted = TexturePool::shared().texture(get_command_queue(), desc);
  ResampleKernel(get_command_queue(), overlay_, fitted, resample_mode_, get_wait_completed()).process();
  // Stored only after the resampling, so an exception there leaves no half-made copy behind.
  fitted_ = std::move(fitted);
  fitted_width_for_ = destination->get_width();
  fitted_height_for_ = destination->get_height();
  // Only one axis is offset: 500x500 on 1000x500 gives (250, 0).
  offset_ = dw == fitted_width ? math::float2{0.0f, (dh - fitted_height) * 0.5f}
                               : math::float2{(dw - fitted_width) * 0.5f, 0.0f};
}

void OverlayKernel::process() {
  if (fitted_) {
    Kernel::process();
    return;
  }
  const auto& source = get_source();
  const auto& destination = get_destination();
  // With source and destination the same there is nothing to copy.
  if (!source || !destination || source == destination) return;
  PassKernel(get_command_queue(), source, destination, get_wait_completed()).process();
}

void OverlayKernel::setup(CommandEncoder& encoder) {
  if (!fitted_) return;
  encoder.set(fitted_, 2);
  encoder.set(options_.opacity, 3);
  encoder.set(options_.is_h_flipped, 4);
  encoder.set(options_.is_v_flipped, 5);
  encoder.set(offset_, 6);
}

}  // namespace lumidrex
