/*
 * Convolves a texture with row and column weights supplied by callbacks, one channel at a time.
 * process() splits the source into per-channel buffers, runs a horizontal and a vertical pass over
 * them, and merges the result into the destination through the reversed transform. The callbacks
 * run at construction, after a change of options or user data, and again within process(). The
 * public class forwards to an implementation object that refers back to it for the queue, textures
 * and wait flag.
 */
#include "lumidrex/gpu/UnaryKernel.h"

#include <array>
#include <stdexcept>

#include "lumidrex/gpu/ChannelsKernel.h"

namespace lumidrex {
namespace impl {

struct UnaryKernelImpl {
  struct Channel {
    std::shared_ptr<MemoryHolder> row_weights;
    int row_count = 0;
    std::shared_ptr<MemoryHolder> column_weights;
    int column_count = 0;
    ChannelsDesc::Scale scale;
    bool enabled = false;
  };

  UnaryKernelImpl(lumidrex::UnaryKernel& owner, const lumidrex::UnaryKernel::Options& options,
                  const ChannelsTransform& transform, const std::string& library_path)
      : kernel(owner),
        options(options),
        transform(transform),
        library_path(library_path),
        horizontal(owner.get_command_queue(), "kernel_convolve_horizontal", owner.get_wait_completed(), library_path),
        vertical(owner.get_command_queue(), "kernel_convolve_vertical", owner.get_wait_completed(), library_path) {}

  // Applies the gain in place before the copy to the device: weights {0.25, 0.5, 0.25} with gain 2
  // go up as {0.5, 1, 0.5}. Callers pass a vector freshly filled by a callback, so the gain is
  // applied once per refresh.
  std::shared_ptr<MemoryHolder> upload(std::vector<float>& weights) const {
    for (float& w : weights) w *= options.gain;
    return MemoryHolder::Make(kernel.get_command_queue(), weights.data(), weights.size() * sizeof(float), 1);
  }

  void update_weights() {
    // Without user data the callbacks are not called and the weights, counts and scales of the
    // last refresh stay in force; clearing the user data therefore does not clear the weights.
    if (!options.user_data) return;
    for (int i = 0; i < 4; ++i) {
      auto& c = channels[static_cast<std::size_t>(i)];
      if (options.row_weights) {
        std::vector<float> weights;
        const float s = options.row_weights(i, weights, options.user_data);
        c.row_count = static_cast<int>(weights.size());
        // An empty vector is how a callback turns the row pass off for a channel: the buffer goes,
        // the scale returns to 1 and the channel drops out of the mask.
        if (weights.empty()) {
          c.row_weights.reset();
          c.scale.horizontal = 1.0f;
          c.enabled = false;
        } else {
          c.row_weights = upload(weights);
          c.scale.horizontal = s;
          c.enabled = true;
        }
      }
      if (options.column_weights) {
        std::vector<float> weights;
        const float s = options.column_weights(i, weights, options.user_data);
        c.column_count = static_cast<int>(weights.size());
        // The column side leaves the enabled flag alone, so the mask follows the row callback
        // only.
        if (weights.empty()) {
          c.column_weights.reset();
          c.scale.vertical = 1.0f;
        } else {
          c.column_weights = upload(weights);
          c.scale.vertical = s;
        }
      }
    }
  }

  // Encodes one pass for channel i. The argument indices must match the kernel's parameter order,
  // and both convolution kernels share this one layout.
  void line_pass(lumidrex::Function& pass, const std::shared_ptr<MemoryHolder>& from, const std::shared_ptr<MemoryHolder>& to,
                 const ChannelsHolder& holder, int i, const std::shared_ptr<MemoryHolder>& weights, int count) {
    const auto w = static_cast<std::int32_t>(holder.get_width(i));
    const auto h = static_cast<std::int32_t>(holder.get_height(i));
    pass.execute([&](CommandEncoder& encoder) {
      encoder.set(from, 0);
      encoder.set(to, 1);
      encoder.set(w, 2);
      encoder.set(h, 3);
      encoder.set(weights, 4);
      encoder.set(static_cast<std::int32_t>(count), 5);
      encoder.set(static_cast<std::int32_t>(options.edge_mode), 6);
      encoder.set(static_cast<std::int32_t>(i), 7);
      return CommandEncoder::Size{static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), 1};
    });
  }

  void process() {
    const auto& source = kernel.get_source();
    const auto& destination = kernel.get_destination();
    if (!source || !destination) return;

    std::array<ChannelsDesc::Scale, 4> scales;
    ChannelsHolder::Mask mask{};
    for (std::size_t i = 0; i < 4; ++i) {
      scales[i] = channels[i].scale;
      mask[i] = channels[i].enabled;
    }
    const auto queue = kernel.get_command_queue();
    const bool wait = kernel.get_wait_completed();
    splitter = std::make_shared<ChannelsInput>(queue, source, transform, scales, mask, wait, library_path);
    splitter->process();
    const auto split = splitter->get_channels();

    // Built from the split's own description, so that each channel's two buffers agree in size and
    // the passes can go back and forth between them.
    intermediate = ChannelsHolder::Make(queue, split->get_desc(), mask);
    update_weights();

    for (int i = 0; i < static_cast<int>(split->size()); ++i) {
      const auto& c = channels[static_cast<std::size_t>(i)];
      const auto& a = split->get_channel(i);
      const auto& b = intermediate->get_channel(i);
      if (!a || !b) continue;
      if (c.row_weights) line_pass(horizontal, a, b, *split, i, c.row_weights, c.row_count);
      // The vertical pass writes back into the split's buffer, so the finished channel lies where
      // the merger below reads it.
      if (c.column_weights) line_pass(vertical, b, a, *split, i, c.column_weights, c.column_count);
    }
    intermediate.reset();

    merger = std::make_shared<ChannelsOutput>(queue, destination, split, transform.reversed(), wait, library_path);
    merger->process();
    splitter.reset();
    merger.reset();
  }

  // A reference to the owner, not a copy: it must outlive this object, and the textures are looked
  // up through it at each process().
  lumidrex::UnaryKernel& kernel;
  lumidrex::UnaryKernel::Options options;
  ChannelsTransform transform;
  std::array<Channel, 4> channels{};
  std::shared_ptr<ChannelsInput> splitter;
  std::shared_ptr<ChannelsOutput> merger;
  std::shared_ptr<ChannelsHolder> intermediate;
  std::string library_path;
  lumidrex::Function horizontal;
  lumidrex::Function vertical;
};

}  // namespace impl

namespace {
// Checks the range before the cast, since -1 would otherwise turn into a huge index. Valid
// channels are 0 to 3.
std::size_t channel_slot(int channel) {
  if (channel < 0 || channel > 3) throw std::out_of_range("UnaryKernel: channel index " + std::to_string(channel));
  return static_cast<std::size_t>(channel);
}
}  // namespace

UnaryKernel::UnaryKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination, const Options& options,
                         const ChannelsTransform& transform, bool wait_until_completed,
                         const std::string& library_path)
    : PassKernel(command_queue, source, destination, wait_until_completed, library_path),
      impl_(std::make_shared<impl::UnaryKernelImpl>(*this, options, transform, library_path)) {
  // Fills the weights right away, so that get_weight_count() and get_scale() can answer before the
  // first process().
  impl_->update_weights();
}

UnaryKernel::~UnaryKernel() = default;

void UnaryKernel::process() { impl_->process(); }

void UnaryKernel::set_options(const Options& options) {
  impl_->options = options;
  impl_->update_weights();
}

const UnaryKernel::Options& UnaryKernel::get_options() const { return impl_->options; }
// Edits made through this reference do not call the callbacks by themselves, unlike set_options().
UnaryKernel::Options& UnaryKernel::get_options() { return impl_->options; }

void UnaryKernel::set_user_data(const std::optional<std::any>& user_data) {
  impl_->options.user_data = user_data;
  impl_->update_weights();
}

// Needs no weight refresh, because the transform is read only when process() builds the splitter
// and the merger.
void UnaryKernel::set_transform(const ChannelsTransform& transform) { impl_->transform = transform; }

int UnaryKernel::get_weight_count(int channel, bool row) const {
  const auto& c = impl_->channels[channel_slot(channel)];
  return row ? c.row_count : c.column_count;
}

ChannelsDesc::Scale UnaryKernel::get_scale(int channel) const { return impl_->channels[channel_slot(channel)].scale; }

}  // namespace lumidrex
