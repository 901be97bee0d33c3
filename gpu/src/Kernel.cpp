/*
 * Adds a source, a destination and a mask texture to Function and launches the kernel over them.
 * process binds the textures first, lets setup add further arguments, and then gives execute the
 * size of the launch. The textures are kept between calls, so process can be repeated without
 * passing them again.
 */
#include "lumidrex/gpu/Kernel.h"

#include <stdexcept>

namespace lumidrex {
namespace impl {
struct Kernel {
  std::shared_ptr<TextureHolder> source;
  std::shared_ptr<TextureHolder> destination;
  std::shared_ptr<TextureHolder> mask;
};
}  // namespace impl

Kernel::Kernel(const void* command_queue, const std::string& kernel_name, const std::shared_ptr<TextureHolder>& source,
               const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
               const std::string& library_path)
    : Function(command_queue, kernel_name, wait_until_completed, library_path),
      kernel_(std::make_shared<impl::Kernel>(impl::Kernel{source, destination, nullptr})) {}

Kernel::~Kernel() = default;

// Both textures replace the stored ones and stay set for later calls of process without arguments.
void Kernel::process(const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination) {
  set_source(source);
  set_destination(destination);
  process();
}

void Kernel::process() {
  execute([this](CommandEncoder& encoder) {
    // Argument positions close up when a texture is absent: with a source the destination is
    // argument 1, without one it is argument 0.
    std::uint32_t index = 0;
    const auto& source = get_source();
    const auto& destination = get_destination();
    if (source) encoder.set(source, index++);
    // Bound as an output, so that execute can find a destination that the same launch also reads
    // and route it through a scratch texture.
    if (destination) encoder.set_output(destination, index);
    setup(encoder);
    // The destination decides the launch size and the source stands in for it. The call to
    // get_encoder_size is reached when both are null.
    const auto& sized = destination ? destination : source;
    if (sized) return CommandEncoder::Size{sized->get_width(), sized->get_height(), sized->get_depth()};
    return get_encoder_size();
  });
}

// Runs inside the launch, after the textures are bound and before execute checks that all
// arguments are set, so the handler must set the remaining ones.
void Kernel::setup(CommandEncoder& encoder) {
  if (encode_handler) encode_handler(encoder);
}

const std::shared_ptr<TextureHolder>& Kernel::get_source() const { return kernel_->source; }
const std::shared_ptr<TextureHolder>& Kernel::get_destination() const { return kernel_->destination; }
void Kernel::set_source(const std::shared_ptr<TextureHolder>& source) { kernel_->source = source; }
void Kernel::set_destination(const std::shared_ptr<TextureHolder>& destination) { kernel_->destination = destination; }
const std::shared_ptr<TextureHolder>& Kernel::get_mask() const { return kernel_->mask; }
// The mask is just stored here; process does not bind it, so a kernel that reads it needs it set
// during setup.
void Kernel::set_mask(const std::shared_ptr<TextureHolder>& mask) { kernel_->mask = mask; }

// A kernel without textures has no size to take, so the default throws instead of launching over a
// made-up grid.
CommandEncoder::Size Kernel::get_encoder_size() const {
  throw std::runtime_error("get_encoder_size must be defined for kernel: " + get_kernel_name());
}

PassKernel::PassKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                       const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                       const std::string& library_path)
    : Kernel(command_queue, "kernel_lumidrex_pass", source, destination, wait_until_completed, library_path) {
  // A copy of equal sizes reads its own texel; textures of different sizes are never one.
  set_reads_own_texel_only(true);
}

}  // namespace lumidrex
