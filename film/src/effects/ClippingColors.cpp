/*
 * Runs a per-pixel clipping pass whose low and high limits come from the options.
 */
#include "lumidrex/film/effects/ClippingColors.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_clipping_colors";
}

ClippingColorsKernel::ClippingColorsKernel(const void* command_queue, const Options& options,
                                           const std::shared_ptr<TextureHolder>& source,
                                           const std::shared_ptr<TextureHolder>& destination,
                                           bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, kKernelName, source, destination, wait_until_completed, library_path), options_(options) {
  set_reads_own_texel_only(true);
  // With every texel written, the destination's earlier contents do not matter; with own-texel
  // reads, source and destination may be one texture.
  set_writes_every_texel(true);
}

// Delegates with default Options, so the two flags are set in one place.
ClippingColorsKernel::ClippingColorsKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                                           const std::shared_ptr<TextureHolder>& destination,
                                           bool wait_until_completed, const std::string& library_path)
    : ClippingColorsKernel(command_queue, Options{}, source, destination, wait_until_completed, library_path) {}

ClippingColorsKernel::~ClippingColorsKernel() = default;

// The limits are passed as they stand, without remapping, and take the slots after the source and
// the destination.
void ClippingColorsKernel::setup(CommandEncoder& encoder) {
  encoder.set(options_.low, 2);
  encoder.set(options_.high, 3);
}

}  // namespace lumidrex
