/*
 * Runs an image resize on the GPU, choosing the kernel by an integer mode. The mode becomes a
 * kernel name in the constructor, for the base class. process() then tries a tiled variant for
 * modes 1 and 3, in which a work group shares a block of source texels in local memory, and falls
 * back to Kernel::process() when that variant does not apply.
 */
#include "lumidrex/gpu/ResampleKernel.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace lumidrex {

const std::string& ResampleKernel::kernel_name(int mode) {
  static const std::array<std::string, 4> names = {"kernel_bilinear", "kernel_bicubic", "kernel_smooth_bicubic",
                                                   "kernel_box_average"};
  // The constructor calls this while building its base, so a bad mode throws before the Kernel
  // exists. A negative mode must be stopped here, as the cast below would turn it into a huge
  // index.
  if (mode < 0 || mode >= static_cast<int>(names.size())) {
    throw std::invalid_argument("ResampleKernel: interpolation mode " + std::to_string(mode) + " is not supported");
  }
  return names[static_cast<std::size_t>(mode)];
}

ResampleKernel::ResampleKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                               const std::shared_ptr<TextureHolder>& destination, int mode,
                               bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, kernel_name(mode), source, destination, wait_until_completed, library_path),
      mode_(mode) {}

void ResampleKernel::process() {
  const auto& source = get_source();
  const auto& destination = get_destination();
  if ((mode_ != 1 && mode_ != 3) || !source || !destination ||
      source->get_type() != TextureDesc::Type::texture2d || destination->get_type() != TextureDesc::Type::texture2d) {
    Kernel::process();
    return;
  }
  Function tiled(get_command_queue(), mode_ == 1 ? "kernel_bicubic_tiled" : "kernel_box_average_tiled",
                 get_wait_completed(), get_library_path());
  const ComputeSize grid = tiled.compute_size(destination);
  // The source texels the items of a group reach: their span of positions, the filter's
  // reach (one texel before, two after) and a texel for rounding.
  const auto span = [](std::uint64_t items, std::uint64_t from, std::uint64_t to) {
    // The ratio maps the first and last texels of both images onto each other. Eight items
    // shrinking 1920 to 960 give 7 * 1919 / 959 = 14.01, rounded up to 15, plus 5 = 20 texels. A
    // destination one texel wide would divide by zero, so its ratio is 0.
    const double ratio = to > 1 ? static_cast<double>(from - 1) / static_cast<double>(to - 1) : 0.0;
    return static_cast<std::int32_t>(std::ceil(static_cast<double>(items - 1) * ratio)) + 5;
  };
  const std::int32_t tile_w = span(grid.local_width, source->get_width(), destination->get_width());
  const std::int32_t tile_h = span(grid.local_height, source->get_height(), destination->get_height());
  const std::uint64_t bytes = static_cast<std::uint64_t>(tile_w) * static_cast<std::uint64_t>(tile_h) * 16;
  // The tile grows with the reduction ratio. At 16 bytes a texel, 512 KiB holds 32768 texels: 181
  // x 181 still fits, 182 x 182 takes the plain kernel.
  if (bytes > (std::uint64_t{512} << 10)) {
    Kernel::process();
    return;
  }
  tiled.execute([&](CommandEncoder& encoder) {
    encoder.set(source, 0);
    encoder.set_output(destination, 1);
    encoder.set_local(bytes, 2);
    encoder.set(tile_w, 3);
    encoder.set(tile_h, 4);
    return CommandEncoder::Size{destination->get_width(), destination->get_height(), 1};
  });
}

}  // namespace lumidrex
