// Crop, flip and quarter turns of a texture into a new texture.
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {
namespace {

// One launch of a library kernel over the destination, on the source's queue.
void run(const char* kernel_name, const std::shared_ptr<TextureHolder>& source,
         const std::shared_ptr<TextureHolder>& destination, const std::function<void(CommandEncoder&)>& parameters) {
  // The kernel name is looked up on the source's own queue. Slots 0 and 1 are taken here, so the
  // parameters callback must number its arguments from 2, and the returned grid is one item per
  // destination texel.
  Function function(source->get_command_queue(), kernel_name, default_wait_until_completed, {});
  function.execute([&](CommandEncoder& encoder) {
    encoder.set(source, 0);
    encoder.set(destination, 1);
    parameters(encoder);
    return CommandEncoder::Size{destination->get_width(), destination->get_height(), destination->get_depth()};
  });
}

// floor(extent x fraction) in single precision as a 32-bit integer; none when it is not a
// number or does not fit.
std::optional<std::int32_t> margin(std::uint64_t extent, float fraction) {
  // A fraction of 0.25 on 1001 texels gives 250.25 and so 250; -0.25 gives -250.25 and so -251,
  // because floor rounds towards minus infinity.
  const float v = std::floor(static_cast<float>(extent) * fraction);
  // The test is written as a negated range so that NaN, which fails both comparisons, is turned
  // away too. The upper bound is strict because 2147483648 is one more than an int32 can hold, and
  // the cast below would be undefined for it.
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

}  // namespace

// Returns null when a margin cannot be represented or nothing is left of the image. The source
// must not be null, as it is dereferenced at once. Negative margins are accepted and make the
// result larger than the source.
std::shared_ptr<TextureHolder> TextureHolder::Crop(const std::shared_ptr<TextureHolder>& source, float left,
                                                   float right, float top, float bottom,
                                                   TextureDesc::PixelFormat pixel_format) {
  TextureDesc desc = source->get_desc();
  desc.pixel_format = pixel_format;
  const auto l = margin(desc.width, left), r = margin(desc.width, right);
  const auto t = margin(desc.height, top), b = margin(desc.height, bottom);
  if (!l || !r || !t || !b) return nullptr;
  // Margins that add up to the whole image or more leave nothing.
  const std::int64_t width = static_cast<std::int64_t>(desc.width) - (std::int64_t{*l} + *r);
  // The margins are added in 64 bits, so two large int32 values cannot overflow. With 1001 rows
  // and 0.25 at both ends, t and b are 250 and 501 rows remain.
  const std::int64_t height = static_cast<std::int64_t>(desc.height) - (std::int64_t{*t} + *b);
  if (width <= 0 || height <= 0) return nullptr;
  desc.width = static_cast<std::uint64_t>(width);
  desc.height = static_cast<std::uint64_t>(height);

  auto destination = Make(source->get_command_queue(), desc);
  // Just the left and top margins reach the kernel as offsets; right and bottom already took
  // effect through the size of the destination, which is also the launch grid.
  run("kernel_crop", source, destination, [&](CommandEncoder& encoder) {
    encoder.set(*l, 2);
    encoder.set(*t, 3);
  });
  return destination;
}

std::shared_ptr<TextureHolder> TextureHolder::Crop(const std::shared_ptr<TextureHolder>& source, float left,
                                                   float right, float top, float bottom) {
  return Crop(source, left, right, top, bottom, source->get_pixel_format());
}

std::shared_ptr<TextureHolder> TextureHolder::Flip(const std::shared_ptr<TextureHolder>& source, FlipMode mode,
                                                   TextureDesc::PixelFormat pixel_format) {
  TextureDesc desc = source->get_desc();
  desc.pixel_format = pixel_format;
  auto destination = Make(source->get_command_queue(), desc);
  // Bit 0 of the mode goes to slot 2 and bit 1 to slot 3, so a mode of value 3 sets both flags.
  // The numeric values of FlipMode therefore matter here.
  const auto bits = static_cast<std::uint32_t>(mode);
  run("kernel_flip", source, destination, [&](CommandEncoder& encoder) {
    encoder.set((bits & 1u) != 0, 2);
    encoder.set((bits & 2u) != 0, 3);
  });
  return destination;
}

std::shared_ptr<TextureHolder> TextureHolder::Flip(const std::shared_ptr<TextureHolder>& source, FlipMode mode) {
  return Flip(source, mode, source->get_pixel_format());
}

std::shared_ptr<TextureHolder> TextureHolder::Rotate90(const std::shared_ptr<TextureHolder>& source,
                                                       Rotate90Mode mode, TextureDesc::PixelFormat pixel_format) {
  TextureDesc desc = source->get_desc();
  desc.pixel_format = pixel_format;
  // Each mode except none exchanges the sides, so 640 x 480 becomes 480 x 640. With none the
  // kernel still runs, and the caller gets a new texture in the requested format rather than the
  // source itself.
  if (mode != Rotate90Mode::none) std::swap(desc.width, desc.height);
  auto destination = Make(source->get_command_queue(), desc);
  run("kernel_rotate90", source, destination,
      [&](CommandEncoder& encoder) { encoder.set(static_cast<std::int32_t>(mode), 2); });
  return destination;
}

std::shared_ptr<TextureHolder> TextureHolder::Rotate90(const std::shared_ptr<TextureHolder>& source,
                                                       Rotate90Mode mode) {
  return Rotate90(source, mode, source->get_pixel_format());
}

}  // namespace lumidrex
