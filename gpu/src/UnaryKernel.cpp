/*
 * Convolves the four channels of a texture with row and column weights that user callbacks supply.
 * UnaryKernel forwards to UnaryKernelImpl, which keeps the weights both as host vectors and as GPU
 * buffers and refreshes them on construction, in set_options and set_user_data, and during
 * process(). A process() call first tries a packed path, where the four channels travel together
 * as float4 through two pooled buffers; when enabled channels differ in scale it falls back to a
 * split, line passes per channel and a merge. In both paths the split gets the ChannelsTransform
 * and the merge gets its reversed() form.
 */
#include "lumidrex/gpu/UnaryKernel.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "lumidrex/gpu/ChannelsKernel.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace impl {

// Keeps a reference to its owner for the queue, the textures and the wait flag, so it must not be
// used once that UnaryKernel is gone. The Function members are created once and serve all later
// process() calls.
struct UnaryKernelImpl {
  struct Channel {
    std::vector<float> row_host, column_host;  // as uploaded (gain applied)
    // Null when the callback gave no row weights, which is how process() knows to skip the row
    // pass; column_weights works the same way.
    std::shared_ptr<MemoryHolder> row_weights;
    int row_count = 0;
    std::shared_ptr<MemoryHolder> column_weights;
    int column_count = 0;
    ChannelsDesc::Scale scale;
    // Decided by the row weights alone: a channel that has column weights but an empty row vector
    // is disabled.
    bool enabled = false;
  };

  UnaryKernelImpl(lumidrex::UnaryKernel& owner, const lumidrex::UnaryKernel::Options& options,
                  const ChannelsTransform& transform, const std::string& library_path)
      : kernel(owner),
        options(options),
        transform(transform),
        library_path(library_path),
        horizontal(owner.get_command_queue(), "kernel_convolve_horizontal", owner.get_wait_completed(), library_path),
        vertical(owner.get_command_queue(), "kernel_convolve_vertical", owner.get_wait_completed(), library_path),
        split4(owner.get_command_queue(), "image_to_channels4", owner.get_wait_completed(), library_path),
        horizontal4(owner.get_command_queue(), "kernel_convolve4_horizontal", owner.get_wait_completed(), library_path),
        vertical4(owner.get_command_queue(), "kernel_convolve4_vertical", owner.get_wait_completed(), library_path),
        merge4(owner.get_command_queue(), "channels4_to_image", owner.get_wait_completed(), library_path) {
    // The merge reads, of the destination it writes, only each item's own texel.
    merge4.set_reads_own_texel_only(true);
  }

  // Gain applied; the buffer is made again only when the weights changed.
  void upload(std::vector<float>& weights, std::vector<float>& host, std::shared_ptr<MemoryHolder>& buffer) const {
    // Scaling comes before the comparison, so a changed gain forces a new buffer even when the
    // callback returns the same numbers. Weights {1, 2} at gain 0.5 are compared, stored and
    // uploaded as {0.5, 1}.
    for (float& w : weights) w *= options.gain;
    if (buffer && weights == host) return;
    host = weights;
    buffer = MemoryHolder::Make(kernel.get_command_queue(), weights.data(), weights.size() * sizeof(float), 1);
  }

  void update_weights() {
    // Without user data no callback runs, and the weights, counts and scales of the last refresh
    // stay in force.
    if (!options.user_data) return;
    for (int i = 0; i < 4; ++i) {
      auto& c = channels[static_cast<std::size_t>(i)];
      if (options.row_weights) {
        std::vector<float> weights;
        // The callback fills the vector and returns the scale for its axis. An empty vector means
        // no weights on this axis, and the scale is then 1 whatever was returned.
        const float s = options.row_weights(i, weights, options.user_data);
        c.row_count = static_cast<int>(weights.size());
        if (weights.empty()) {
          c.row_weights.reset();
          c.row_host.clear();
          c.scale.horizontal = 1.0f;
          c.enabled = false;
        } else {
          upload(weights, c.row_host, c.row_weights);
          c.scale.horizontal = s;
          c.enabled = true;
        }
      }
      // The two callbacks are independent: one that is not set leaves its side of the channel as
      // it was.
      if (options.column_weights) {
        std::vector<float> weights;
        const float s = options.column_weights(i, weights, options.user_data);
        c.column_count = static_cast<int>(weights.size());
        if (weights.empty()) {
          c.column_weights.reset();
          c.column_host.clear();
          c.scale.vertical = 1.0f;
        } else {
          upload(weights, c.column_host, c.column_weights);
          c.scale.vertical = s;
        }
      }
    }
  }

  // One line pass; the single-channel kernels also take the channel's index.
  void line_pass(lumidrex::Function& pass, const std::shared_ptr<MemoryHolder>& from,
                 const std::shared_ptr<MemoryHolder>& to, std::int32_t w, std::int32_t h,
                 const std::shared_ptr<MemoryHolder>& weights, int count, const CommandEncoder::Size& grid,
                 std::optional<int> channel) {
    // Slots 0 to 6 are shared by the single-channel and the float4 kernels; slot 7 is filled just
    // for the former. The count is in taps, not floats, so a packed buffer holds four times as
    // many floats as the count says.
    pass.execute([&](CommandEncoder& encoder) {
      encoder.set(from, 0);
      encoder.set(to, 1);
      encoder.set(w, 2);
      encoder.set(h, 3);
      encoder.set(weights, 4);
      encoder.set(static_cast<std::int32_t>(count), 5);
      encoder.set(static_cast<std::int32_t>(options.edge_mode), 6);
      if (channel) encoder.set(static_cast<std::int32_t>(*channel), 7);
      return grid;
    });
  }

  void process() {
    const auto& source = kernel.get_source();
    const auto& destination = kernel.get_destination();
    // A missing texture makes the whole call a no-op, before any callback is run.
    if (!source || !destination) return;

    std::array<ChannelsDesc::Scale, 4> scales;
    ChannelsHolder::Mask mask{};
    for (std::size_t i = 0; i < 4; ++i) {
      scales[i] = channels[i].scale;
      mask[i] = channels[i].enabled;
    }
    update_weights();
    // True also covers the cases with nothing to write, so the code below runs only when two
    // enabled channels have different scales.
    if (process_together(source, destination, scales, mask)) return;

    const auto queue = kernel.get_command_queue();
    const bool wait = kernel.get_wait_completed();
    splitter = std::make_shared<ChannelsInput>(queue, source, transform, scales, mask, wait, library_path);
    splitter->process();
    const auto split = splitter->get_channels();

    // Built from the split's own descriptor, so that channel i has the same size in both holders
    // and the passes can exchange them as input and output.
    intermediate = ChannelsHolder::Make(queue, split->get_desc(), mask);

    for (int i = 0; i < static_cast<int>(split->size()); ++i) {
      const auto& c = channels[static_cast<std::size_t>(i)];
      const auto& a = split->get_channel(i);
      const auto& b = intermediate->get_channel(i);
      // A channel absent from either holder takes no part in the passes.
      if (!a || !b) continue;
      const auto w = static_cast<std::int32_t>(split->get_width(i));
      const auto h = static_cast<std::int32_t>(split->get_height(i));
      const CommandEncoder::Size grid{static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), 1};
      if (c.row_weights) line_pass(horizontal, a, b, w, h, c.row_weights, c.row_count, grid, i);
      // Writes back into the split's buffer, which is the one the merger reads.
      if (c.column_weights) line_pass(vertical, b, a, w, h, c.column_weights, c.column_count, grid, i);
    }
    intermediate.reset();

    merger = std::make_shared<ChannelsOutput>(queue, destination, split, transform.reversed(), wait, library_path);
    merger->process();
    // Splitter and merger are members but last for one call, since they are rebuilt from the
    // current transform and scales each time.
    splitter.reset();
    merger.reset();
  }

  // The weights of the enabled channels as one float4 per tap, each channel's own centred and
  // padded with zeros; a channel without weights of its own passes through (1 at the centre).
  // Returns the tap count (0: no channel has weights on this side).
  int pack(bool row, const ChannelsHolder::Mask& mask, std::vector<float>& host,
           std::shared_ptr<MemoryHolder>& buffer) const {
    // One buffer serves all four channels, so the longest weight list among the enabled ones sets
    // the common tap count.
    int count = 0;
    for (std::size_t i = 0; i < 4; ++i)
      if (mask[i]) count = std::max(count, static_cast<int>((row ? channels[i].row_host : channels[i].column_host).size()));
    if (count == 0) return 0;
    std::vector<float> packed(static_cast<std::size_t>(count) * 4, 0.0f);
    for (std::size_t i = 0; i < 4; ++i) {
      if (!mask[i]) continue;
      const auto& own = row ? channels[i].row_host : channels[i].column_host;
      if (own.empty()) {
        // With 5 taps the 1 lands on tap 2, at float 2 * 4 + i, and the channel's other taps stay
        // zero. The gain is not applied to this entry.
        packed[static_cast<std::size_t>(count / 2) * 4 + i] = 1.0f;
        continue;
      }
      // Aligns the centres, taken as size / 2. Three weights among 5 taps get a shift of 2 - 1 = 1
      // and fill taps 1 to 3, leaving zeros at 0 and 4. As own is never longer than count, the
      // shift cannot go below zero or push a weight past the end.
      const std::size_t shift = static_cast<std::size_t>(count / 2) - own.size() / 2;
      for (std::size_t j = 0; j < own.size(); ++j) packed[(shift + j) * 4 + i] = own[j];
    }
    // The packed buffer lives across calls and is replaced only when a weight, the tap count or
    // the set of enabled channels changes its contents.
    if (!buffer || packed != host) {
      host = packed;
      buffer = MemoryHolder::Make(kernel.get_command_queue(), packed.data(), packed.size() * sizeof(float), 1);
    }
    return count;
  }

  // Every enabled channel at one resolution: the four channels split, blurred and merged
  // together through float4 buffers of the pool. False when the resolutions differ.
  bool process_together(const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination,
                        const std::array<ChannelsDesc::Scale, 4>& scales, const ChannelsHolder::Mask& mask) {
    // The lowest enabled channel becomes the reference for the rest. Scales are compared exactly,
    // so values that are merely close send the call to the per-channel path.
    int first = -1;
    for (int i = 0; i < 4; ++i) {
      if (!mask[static_cast<std::size_t>(i)]) continue;
      if (first < 0) first = i;
      const auto& a = scales[static_cast<std::size_t>(first)];
      const auto& b = scales[static_cast<std::size_t>(i)];
      if (a.horizontal != b.horizontal || a.vertical != b.vertical) return false;
    }
    if (first < 0) return true;  // no channel to blur: nothing is written
    ChannelsDesc desc;
    desc.width = source->get_width();
    desc.height = source->get_height();
    desc.scale = scales;
    // Any enabled channel would do here, because their scales were just found equal.
    const auto w = static_cast<std::int32_t>(desc.channel_width(first));
    const auto h = static_cast<std::int32_t>(desc.channel_height(first));
    if (w == 0 || h == 0) return true;  // no buffer: nothing is written

    const int rows = pack(true, mask, packed_rows_host, packed_rows);
    const int columns = pack(false, mask, packed_columns_host, packed_columns);
    const auto queue = kernel.get_command_queue();
    const std::uint64_t bytes = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4 * sizeof(float);
    // Two buffers are enough because the passes alternate, a to b and then b to a. At 640 x 480
    // each needs 640 * 480 * 4 * 4 = 4915200 bytes.
    const auto a = lumidrex::TexturePool::shared().buffer(queue, bytes);
    const auto b = lumidrex::TexturePool::shared().buffer(queue, bytes);
    // Gives the per-channel enable flags as integers, or all zeros when the transform is not meant
    // for this side, split or merge.
    const auto flags = [&](const ChannelsTransform& t, bool side) {
      math::uint4 f;
      for (std::size_t i = 0; i < 4; ++i) f[i] = side ? t.enabled[i] : 0u;
      return f;
    };
    // Fills five slots in a row starting at at: 4 to 8 for split4 and 6 to 10 for merge4. An
    // argument added here shifts the slots of both kernels.
    const auto curves = [&](CommandEncoder& encoder, const ChannelsTransform& t, bool side, std::uint32_t at) {
      encoder.set(t.slope, at);
      encoder.set(t.offset, at + 1);
      encoder.set(flags(t, side), at + 2);
      encoder.set(static_cast<std::int32_t>(t.direction), at + 3);
      encoder.set(static_cast<std::int32_t>(t.type), at + 4);
    };
    // The split runs one item per texel, while the line passes round the width up to whole groups
    // of four: 10 texels need (10 + 3) / 4 = 3 items, the last with just 2 texels to cover.
    const CommandEncoder::Size size{static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), 1};
    // The line passes run four texels of a row per item.
    const CommandEncoder::Size quads{(size.width + 3) / 4, size.height, 1};

    split4.execute([&](CommandEncoder& encoder) {
      encoder.set(source, 0);
      encoder.set(a, 1);
      encoder.set(w, 2);
      encoder.set(h, 3);
      curves(encoder, transform, transform.split, 4);
      return size;
    });
    line_pass(horizontal4, a, b, w, h, packed_rows, rows, quads, std::nullopt);
    if (columns > 0) line_pass(vertical4, b, a, w, h, packed_columns, columns, quads, std::nullopt);
    // Names the buffer written last: a after the vertical pass, or b when no enabled channel has
    // column weights and that pass is skipped.
    const auto& blurred = columns > 0 ? a : b;

    const ChannelsTransform back = transform.reversed();
    math::uint4 written;
    for (std::size_t i = 0; i < 4; ++i) written[i] = mask[i] ? 1u : 0u;
    // If a channel is masked out, the merge needs the destination's old texels to keep that
    // channel, and the destination is then bound at slot 0 as well as slot 1.
    const bool every = mask[0] && mask[1] && mask[2] && mask[3];
    merge4.execute([&](CommandEncoder& encoder) {
      // With every channel written the destination is not read: the source stands in.
      encoder.set(every ? source : destination, 0);
      encoder.set_output(destination, 1);
      encoder.set(blurred, 2);
      encoder.set(w, 3);
      encoder.set(h, 4);
      encoder.set(written, 5);
      curves(encoder, back, back.merge, 6);
      // The grid follows the destination, which may be larger than the scaled channels; w and h
      // are passed separately because a plain buffer carries no dimensions.
      return CommandEncoder::Size{destination->get_width(), destination->get_height(), 1};
    });
    return true;
  }

  lumidrex::UnaryKernel& kernel;
  lumidrex::UnaryKernel::Options options;
  ChannelsTransform transform;
  std::array<Channel, 4> channels{};
  std::shared_ptr<ChannelsInput> splitter;
  std::shared_ptr<ChannelsOutput> merger;
  std::shared_ptr<ChannelsHolder> intermediate;
  std::vector<float> packed_rows_host, packed_columns_host;
  std::shared_ptr<MemoryHolder> packed_rows, packed_columns;
  std::string library_path;
  lumidrex::Function horizontal;
  lumidrex::Function vertical;
  lumidrex::Function split4;
  lumidrex::Function horizontal4;
  lumidrex::Function vertical4;
  lumidrex::Function merge4;
};

}  // namespace impl

namespace {
// Guards the public getters: 0 to 3 pass, while -1 or 4 throws std::out_of_range instead of
// indexing past the array.
std::size_t channel_slot(int channel) {
  if (channel < 0 || channel > 3) throw std::out_of_range("UnaryKernel: channel index " + std::to_string(channel));
  return static_cast<std::size_t>(channel);
}
}  // namespace

// The base is built first, so impl_ can already ask it for the queue and wait flag when creating
// its functions. Loading the weights here lets get_weight_count and get_scale answer before the
// first process().
UnaryKernel::UnaryKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination, const Options& options,
                         const ChannelsTransform& transform, bool wait_until_completed,
                         const std::string& library_path)
    : PassKernel(command_queue, source, destination, wait_until_completed, library_path),
      impl_(std::make_shared<impl::UnaryKernelImpl>(*this, options, transform, library_path)) {
  impl_->update_weights();
}

UnaryKernel::~UnaryKernel() = default;

void UnaryKernel::process() { impl_->process(); }

void UnaryKernel::set_options(const Options& options) {
  impl_->options = options;
  impl_->update_weights();
}

const UnaryKernel::Options& UnaryKernel::get_options() const { return impl_->options; }
// Edits through this reference do not refresh anything by themselves; a changed gain or callback
// reaches the buffers at the next process(), set_options or set_user_data.
UnaryKernel::Options& UnaryKernel::get_options() { return impl_->options; }

// An empty optional stops the callbacks from then on, which leaves the current weights in use.
void UnaryKernel::set_user_data(const std::optional<std::any>& user_data) {
  impl_->options.user_data = user_data;
  impl_->update_weights();
}

// The weights do not depend on the transform, so there is nothing to refresh; process() reads the
// new one.
void UnaryKernel::set_transform(const ChannelsTransform& transform) { impl_->transform = transform; }

int UnaryKernel::get_weight_count(int channel, bool row) const {
  const auto& c = impl_->channels[channel_slot(channel)];
  return row ? c.row_count : c.column_count;
}

ChannelsDesc::Scale UnaryKernel::get_scale(int channel) const { return impl_->channels[channel_slot(channel)].scale; }

}  // namespace lumidrex
