/*
 * Runs one of four interpolation kernels from a source texture into a destination, picking the
 * kernel by a mode number.
 */
#include "lumidrex/gpu/ResampleKernel.h"

#include <array>
#include <stdexcept>

namespace lumidrex {

const std::string& ResampleKernel::kernel_name(int mode) {
  // The position is the mode number, so mode 2 gives kernel_smooth_bicubic. Being static, the
  // array outlives the call, which keeps the returned reference valid.
  static const std::array<std::string, 4> names = {"kernel_bilinear", "kernel_bicubic", "kernel_smooth_bicubic",
                                                   "kernel_box_average"};
  if (mode < 0 || mode >= static_cast<int>(names.size())) {
    throw std::invalid_argument("ResampleKernel: interpolation mode " + std::to_string(mode) + " is not supported");
  }
  return names[static_cast<std::size_t>(mode)];
}

ResampleKernel::ResampleKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                               const std::shared_ptr<TextureHolder>& destination, int mode,
                               bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, kernel_name(mode), source, destination, wait_until_completed, library_path) {}

}  // namespace lumidrex
