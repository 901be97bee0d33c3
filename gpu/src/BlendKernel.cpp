#include "lumidrex/gpu/BlendKernel.h"

#include <stdexcept>

#include "lumidrex/core/kernels/types.h"

namespace lumidrex {
namespace {

// Refuses an interpolation mode without a sampler before anything is built.
std::string kernel_name_for(int interpolation) {
  if (interpolation < QVRT_Bilinear || interpolation > QVRT_BoxAverage) {
    throw std::invalid_argument("BlendKernel: interpolation mode " + std::to_string(interpolation) +
                                " is not supported");
  }
  return "kernel_blend";
}

std::shared_ptr<TextureHolder> white_mask(const void* command_queue) {
  TextureDesc desc;
  desc.width = 1;
  desc.height = 1;
  desc.depth = 1;
  desc.channels = 4;
  desc.pixel_format = TextureDesc::PixelFormat::float32;
  desc.type = TextureDesc::Type::texture2d;
  desc.mem_flags = TextureDesc::kReadWrite;
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  return TextureHolder::Make(command_queue, desc, white);
}

}  // namespace

BlendKernel::BlendKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination,
                         const std::shared_ptr<TextureHolder>& overlay, const std::shared_ptr<TextureHolder>& mask,
                         float opacity, int mode, int interpolation, bool wait_until_completed,
                         const std::string& library_path)
    : Kernel(command_queue, kernel_name_for(interpolation), source, destination, wait_until_completed, library_path),
      overlay_(overlay),
      mask_(mask ? mask : white_mask(command_queue)),
      opacity_(opacity),
      mode_(mode),
      interpolation_(interpolation) {}

BlendKernel::~BlendKernel() = default;

void BlendKernel::set_opacity(float opacity) { opacity_ = opacity; }

void BlendKernel::set_overlay(const std::shared_ptr<TextureHolder>& overlay) { overlay_ = overlay; }

void BlendKernel::setup(CommandEncoder& encoder) {
  // The kernel object is shared per context and keeps the arguments of its last launch, so a
  // launch without an overlay is refused here rather than run on stale arguments.
  if (!overlay_) throw std::runtime_error("BlendKernel: no overlay texture to blend");
  encoder.set(overlay_, 2);
  encoder.set(static_cast<bool>(mask_), 3);
  encoder.set(opacity_, 4);
  encoder.set(static_cast<std::int32_t>(mode_), 5);
  encoder.set(static_cast<std::int32_t>(interpolation_), 6);
  if (mask_) encoder.set(mask_, 7);
}

}  // namespace lumidrex
