/*
 * Filters a texture with a window in two one-dimensional passes: each iteration runs horizontally
 * into a pooled work texture, then vertically from there into the destination. The named kernel
 * decides what the window computes, so the derived classes differ only in the name they hand to
 * the shared constructor. The window size is checked once at construction, which lets process()
 * narrow it to 32 bits without checking again.
 */
#include "lumidrex/gpu/MorphKernel.h"

#include <limits>
#include <stdexcept>

#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {

namespace {
std::uint64_t checked_size(std::uint64_t size) {
  // The comparison is made in 64 bits, before any narrowing: 2147483647 passes and 2147483648
  // throws. It runs in the constructor's initializer list, so no kernel with an oversized window
  // comes into being.
  if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::out_of_range("MorphKernel: window size " + std::to_string(size) + " does not fit a 32-bit int");
  return size;
}
}  // namespace

MorphKernel::MorphKernel(const void* command_queue, const std::string& kernel_name,
                         const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination, std::uint64_t size,
                         std::uint64_t iterations, bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, kernel_name, source, destination, wait_until_completed, library_path),
      size_(checked_size(size)),
      iterations_(iterations) {}

MorphKernel::~MorphKernel() = default;

void MorphKernel::process() {
  std::shared_ptr<TextureHolder> from = get_source();
  const auto destination = get_destination();
  if (!from || !destination) return;
  // The work texture copies the destination's dimensions, so the vertical pass finds a texel for
  // each one it writes; only the format and memory flags differ.
  TextureDesc desc = destination->get_desc();
  desc.pixel_format = TextureDesc::PixelFormat::half_float;
  desc.mem_flags = TextureDesc::kDeviceOnly;
  const auto work = TexturePool::shared().texture(get_command_queue(), desc);
  const auto size = static_cast<std::int32_t>(size_);

  const auto pass = [&](const std::shared_ptr<TextureHolder>& in, const std::shared_ptr<TextureHolder>& out,
                        const math::int2& step) {
    execute([&](CommandEncoder& encoder) {
      encoder.set(in, 0);
      encoder.set(out, 1);
      encoder.set(size, 2);
      encoder.set(step, 3);
      return CommandEncoder::Size{out->get_width(), out->get_height(), out->get_depth()};
    });
  };
  // With two iterations the chain is source, work, destination, then destination, work,
  // destination. The source is read in the first iteration only, and with zero iterations the
  // destination is not written.
  for (std::uint64_t i = 0; i < iterations_; ++i) {
    pass(from, work, math::int2{1, 0});
    pass(work, destination, math::int2{0, 1});
    from = destination;
  }
}

DilateKernel::DilateKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                           const std::shared_ptr<TextureHolder>& destination, std::uint64_t size,
                           std::uint64_t iterations, bool wait_until_completed, const std::string& library_path)
    : MorphKernel(command_queue, "kernel_dilate", source, destination, size, iterations, wait_until_completed,
                  library_path) {}

ErodeKernel::ErodeKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination, std::uint64_t size,
                         std::uint64_t iterations, bool wait_until_completed, const std::string& library_path)
    : MorphKernel(command_queue, "kernel_erode", source, destination, size, iterations, wait_until_completed,
                  library_path) {}

SaturationAverage::SaturationAverage(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                                     const std::shared_ptr<TextureHolder>& destination, std::uint64_t size,
                                     std::uint64_t iterations, bool wait_until_completed,
                                     const std::string& library_path)
    : MorphKernel(command_queue, "kernel_saturation_average", source, destination, size, iterations,
                  wait_until_completed, library_path) {}

}  // namespace lumidrex
