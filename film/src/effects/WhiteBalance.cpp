/*
 * Feeds the white balance settings to a GPU kernel: each setup() call remaps temperature and tint
 * and binds them at slots 2 and 3, where kernel_white_balance must expect them.
 */
#include "lumidrex/film/effects/WhiteBalance.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_white_balance";
}

WBKernel::WBKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                   const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                   const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path) {
  set_reads_own_texel_only(true);
}

WBKernel::~WBKernel() = default;

void WBKernel::setup(CommandEncoder& encoder) {
  encoder.set(remap_parameter(state_.input.wb.temperature), 2);
  encoder.set(remap_parameter(state_.input.wb.tint), 3);
}

}  // namespace lumidrex
