/*
 * Scales, shifts and turns a source texture into a destination by means of a pooled work texture.
 * The constructor stores the options and hands the textures to the Kernel base; process() launches
 * the transformation into the work texture and then lets a PassKernel copy that to the
 * destination.
 */
#include "lumidrex/gpu/TransformKernel.h"

#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {

TransformKernel::TransformKernel(const void* command_queue, const Options& options,
                                 const std::shared_ptr<TextureHolder>& source,
                                 const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                 const std::string& library_path)
    : Kernel(command_queue, "kernel_transformation", source, destination, wait_until_completed, library_path),
      options_(options) {}

TransformKernel::~TransformKernel() = default;

void TransformKernel::process() {
  // Without a destination there is no descriptor to size the work texture from, so the call does
  // nothing.
  const auto& destination = get_destination();
  if (!destination) return;
  auto work = TexturePool::shared().texture(get_command_queue(), destination->get_desc());
  const auto& source = get_source();
  execute([&](CommandEncoder& encoder) {
    // Slots 2 to 6 follow the kernel's parameter order.
    encoder.set(source, 0);
    encoder.set(work, 1);
    encoder.set(options_.scale_x, 2);
    encoder.set(options_.scale_y, 3);
    encoder.set(options_.x, 4);
    encoder.set(options_.y, 5);
    encoder.set(options_.angle, 6);
    return CommandEncoder::Size{work->get_width(), work->get_height(), work->get_depth()};
  });
  // The copy must come after the launch above, which is what fills work.
  PassKernel copy(get_command_queue(), work, destination, get_wait_completed(), "");
  copy.process();
}

}  // namespace lumidrex
