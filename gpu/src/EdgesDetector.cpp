/*
 * Produces an edge image in four stages: blur the source, run the derivative kernel on it, blur
 * the edges, and resample them into the destination. Intermediate textures come from the shared
 * pool, and one FastBlur object serves both blurs with a different radius. Nothing runs unless
 * both source and destination are set.
 */
#include "lumidrex/gpu/EdgesDetector.h"

#include "lumidrex/gpu/FastBlur.h"
#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {

EdgesDetector::EdgesDetector(const void* command_queue, const Options& options,
                             const std::shared_ptr<TextureHolder>& source,
                             const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                             const std::string& library_path)
    : Kernel(command_queue, "kernel_derivative_edges", source, destination, wait_until_completed, library_path),
      options_(options) {}

EdgesDetector::~EdgesDetector() = default;

void EdgesDetector::process() {
  const auto& source = get_source();
  const auto& destination = get_destination();
  if (!source || !destination) return;
  const auto queue = get_command_queue();
  const bool wait = get_wait_completed();
  const auto& library = get_library_path();

  // Less detail means a stronger blur beforehand: detail 1 gives radius 1, 0.5 gives 8.5 and 0
  // gives 16.
  const float pre = (1.0f - options_.detail) * 15.0f + 1.0f;
  TextureDesc desc = source->get_desc();
  desc.pixel_format = default_work_pixel_format;
  desc.mem_flags = TextureDesc::kDeviceOnly;
  const auto edges = TexturePool::shared().texture(queue, desc);

  // Built without images because they are passed to each process call.
  FastBlur blur(queue, nullptr, nullptr, pre, 0, wait, library);
  {
    // Keeps the source's extent but forces a four-channel 2D texture in that type's default
    // format, whatever the source uses.
    TextureDesc soft = source->get_desc();
    soft.channels = 4;
    soft.type = TextureDesc::Type::texture2d;
    soft.pixel_format = default_pixel_format[static_cast<std::size_t>(soft.type)];
    soft.mem_flags = TextureDesc::kDeviceOnly;
    const auto softened = TexturePool::shared().texture(queue, soft);
    blur.process(source, softened);
    execute([&](CommandEncoder& encoder) {
      encoder.set(softened, 0);
      encoder.set(edges, 1);
      encoder.set(options_.radius, 2);
      encoder.set(options_.edge_strength, 3);
      return CommandEncoder::Size{edges->get_width(), edges->get_height(), 1};
    });
  }
  // Rebuilds the weights, so it must come after the first blur has been launched.
  blur.set_radius(options_.blur_radius);
  // Blurring in place works for a radius above zero because FastBlur goes through its own buffers
  // and writes the destination last.
  blur.process(edges, edges);
  // Edges have the source's size, so this step also adapts them to a destination of another size.
  ResampleKernel(queue, edges, destination, 0, wait, library).process();
}

}  // namespace lumidrex
