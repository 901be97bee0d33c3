/*
 * Applies a colour transform with a lookup table to a texture. process() picks between the general
 * kernel, run by the base class, and a shared variant for small cubic tables that gets local
 * memory for the whole table and handles pixels in runs. setup() binds the options for the shared
 * variant at the same indices whichever options are set.
 */
#include "lumidrex/gpu/StreamTransformKernel.h"

#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

StreamTransformKernel::StreamTransformKernel(const void* command_queue, const Options& options,
                                             const std::shared_ptr<TextureHolder>& source,
                                             const std::shared_ptr<TextureHolder>& destination,
                                             bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, "kernel_stream_transform_ext", source, destination, wait_until_completed, library_path),
      options_(options) {}

// Indices 0 and 1 belong to source and destination, so the options start at 2; the shared kernel's
// extra arguments follow at 11 and 12. Moving an index means changing the kernel's argument list
// too.
void StreamTransformKernel::setup(CommandEncoder& encoder) {
  encoder.set(options_.lut, 2);
  encoder.set(&options_.gamma, sizeof options_.gamma, 3);
  encoder.set(&options_.log, sizeof options_.log, 4);
  encoder.set(options_.forward_matrix, 5);
  encoder.set(options_.inverse_matrix, 6);
  encoder.set(&options_.direction, sizeof options_.direction, 7);
  encoder.set(options_.lut_enabled, 8);
  encoder.set(options_.function_enabled, 9);
  encoder.set(options_.impact, 10);
}

void StreamTransformKernel::process() {
  const auto& source = get_source();
  const auto& destination = get_destination();
  const auto& lut = options_.lut;
  // Without a table or a texture this returns quietly and the destination is left as it was.
  if (!source || !destination || !lut) return;
  const std::uint64_t n = lut->get_width();
  if (!options_.lut_enabled || n > kSharedTableSize || lut->get_height() != n || lut->get_depth() != n) {
    Kernel::process();
    return;
  }
  Function shared(get_command_queue(), "kernel_stream_transform_shared", get_wait_completed(), get_library_path());
  shared.execute([&](CommandEncoder& encoder) {
    encoder.set(source, 0);
    encoder.set_output(destination, 1);
    setup(encoder);
    // Room for n cubed RGBA float entries, which is why n is capped above: a side of 17 takes 4913
    // * 16 = 78608 bytes.
    encoder.set_local(n * n * n * 4 * sizeof(float), 11);
    encoder.set(static_cast<std::int32_t>(kRun), 12);
    // Each item covers kRun pixels of a row, and rounding up keeps the tail: with a run of 4, a
    // width of 10 would need 3 items.
    return CommandEncoder::Size{(destination->get_width() + kRun - 1) / kRun, destination->get_height(), 1};
  });
}

}  // namespace lumidrex
