/*
 * Splits an image into separate channel buffers and merges such buffers back into an image.
 * ChannelsInput::process fills a ChannelsHolder, which the caller takes from get_channels and
 * hands to ChannelsOutput. Both sides launch their kernel once per channel that has a buffer,
 * passing the channel index and the slope, offset, direction and type of the transform. The split
 * flag governs the transform on the way in, the merge flag on the way out.
 */
#include "lumidrex/gpu/ChannelsKernel.h"

#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

namespace {
// The transform flag of channel i: its enabled flag when the side is on, else 0.
std::uint32_t transform_flag(const ChannelsTransform& t, bool side, int i) {
  // Slope and offset are sent to the kernel in either case; this flag alone differs when a side is
  // switched off.
  return side ? t.enabled[static_cast<std::size_t>(i)] : 0u;
}
}  // namespace

struct ChannelsInput::Private {
  // Describes the whole source image; ChannelsHolder derives the channel sizes from it.
  ChannelsDesc desc;
  ChannelsHolder::Mask enabled{};
  // Created on the first process() and dropped when the source goes away or changes size.
  std::shared_ptr<ChannelsHolder> channels;
  ChannelsTransform transform;
};

ChannelsInput::ChannelsInput(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                             const ChannelsTransform& transform, const std::array<ChannelsDesc::Scale, 4>& scale,
                             const ChannelsHolder::Mask& enabled, bool wait_until_completed,
                             const std::string& library_path)
    : Kernel(command_queue, "image_to_one_channel", source, nullptr, wait_until_completed, library_path),
      private_(std::make_shared<Private>()) {
  // A null source counts as 0 x 0. Processing then creates a holder without buffers and launches
  // nothing.
  private_->desc.width = source ? source->get_width() : 0;
  private_->desc.height = source ? source->get_height() : 0;
  private_->desc.scale = scale;
  private_->enabled = enabled;
  private_->transform = transform;
}

ChannelsInput::~ChannelsInput() = default;

// Buffers survive a change of source as long as the size is equal, so a stream of same-sized
// frames reuses them. On a different size they are dropped here and rebuilt by the next process().
void ChannelsInput::set_source(const std::shared_ptr<TextureHolder>& source) {
  Kernel::set_source(source);
  auto& p = *private_;
  if (!source) {
    p.desc.width = p.desc.height = 0;
    p.channels.reset();
    return;
  }
  p.desc.width = source->get_width();
  p.desc.height = source->get_height();
  if (p.channels) {
    const ChannelsDesc held = p.channels->get_desc();
    if (held.width != p.desc.width || held.height != p.desc.height) p.channels.reset();
  }
}

// Deliberately does nothing: the output is the set of channel buffers, and the base destination
// stays null as constructed.
void ChannelsInput::set_destination(const std::shared_ptr<TextureHolder>&) {}

void ChannelsInput::set_transform(const ChannelsTransform& transform) { private_->transform = transform; }
const ChannelsTransform& ChannelsInput::get_transform() const { return private_->transform; }
// Null until process() has run, and again after a change of size, so fetch it after processing
// instead of keeping an earlier pointer.
std::shared_ptr<ChannelsHolder> ChannelsInput::get_channels() const { return private_->channels; }

void ChannelsInput::process() {
  auto& p = *private_;
  if (!p.channels) p.channels = ChannelsHolder::Make(get_command_queue(), p.desc, p.enabled);
  const auto& source = get_source();
  for (int i = 0; i < 4; ++i) {
    const auto& buffer = p.channels->get_channel(i);
    // Null marks a channel that is masked out or has an empty size.
    if (!buffer) continue;
    const auto w = static_cast<std::int32_t>(p.channels->get_width(i));
    const auto h = static_cast<std::int32_t>(p.channels->get_height(i));
    const auto& t = p.transform;
    // Argument positions have to match the kernel's parameter list. They differ from those in
    // ChannelsOutput, where an extra image shifts them by one.
    execute([&](CommandEncoder& encoder) {
      encoder.set(source, 0);
      encoder.set(buffer, 1);
      encoder.set(w, 2);
      encoder.set(h, 3);
      encoder.set(static_cast<std::int32_t>(i), 4);
      encoder.set(t.slope(static_cast<arma::uword>(i)), 5);
      encoder.set(t.offset(static_cast<arma::uword>(i)), 6);
      encoder.set(transform_flag(t, t.split, i), 7);
      encoder.set(static_cast<std::int32_t>(t.direction), 8);
      encoder.set(static_cast<std::int32_t>(t.type), 9);
      // The grid is the channel's size, not the source's: at scale 0.5 a 1920 x 1080 image
      // launches 960 x 540 items.
      return CommandEncoder::Size{static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), 1};
    });
  }
}

struct ChannelsOutput::Private {
  std::shared_ptr<ChannelsHolder> channels;
  ChannelsTransform transform;
};

// The base gets no source image, because the input arrives as channel buffers instead.
ChannelsOutput::ChannelsOutput(const void* command_queue, const std::shared_ptr<TextureHolder>& destination,
                               const std::shared_ptr<ChannelsHolder>& channels, const ChannelsTransform& transform,
                               bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, "one_channel_to_image", nullptr, destination, wait_until_completed, library_path),
      private_(std::make_shared<Private>(Private{channels, transform})) {
  // The destination is read and written at each item's own pixel only.
  set_reads_own_texel_only(true);
}

ChannelsOutput::~ChannelsOutput() = default;

// Ignored for the same reason; use set_channels to supply input.
void ChannelsOutput::set_source(const std::shared_ptr<TextureHolder>&) {}
void ChannelsOutput::set_transform(const ChannelsTransform& transform) { private_->transform = transform; }
// Has to be called again once ChannelsInput has replaced its holder, since this object keeps the
// one it was given.
void ChannelsOutput::set_channels(const std::shared_ptr<ChannelsHolder>& channels) { private_->channels = channels; }
const ChannelsTransform& ChannelsOutput::get_transform() const { return private_->transform; }

void ChannelsOutput::process() {
  const auto& p = *private_;
  const auto& destination = get_destination();
  if (!p.channels || !destination) return;
  for (int i = 0; i < 4; ++i) {
    const auto& buffer = p.channels->get_channel(i);
    if (!buffer) continue;
    const auto w = static_cast<std::int32_t>(p.channels->get_width(i));
    const auto h = static_cast<std::int32_t>(p.channels->get_height(i));
    const auto& t = p.transform;
    // The launch reads the pixels it keeps from a copy: one image may not be read and
    // written in one launch.
    auto desc = destination->get_desc();
    desc.mem_flags = TextureDesc::kDeviceOnly;
    // Copied anew inside the loop so that a launch sees what the previous channels wrote. A single
    // copy taken before the loop would bring the old values of those channels back.
    const auto scratch = TextureHolder::Make(get_command_queue(), desc, destination->get_memory(), true);
    execute([&](CommandEncoder& encoder) {
      encoder.set(scratch, 0);
      encoder.set(destination, 1);
      encoder.set(buffer, 2);
      encoder.set(w, 3);
      encoder.set(h, 4);
      encoder.set(static_cast<std::int32_t>(i), 5);
      encoder.set(t.slope(static_cast<arma::uword>(i)), 6);
      encoder.set(t.offset(static_cast<arma::uword>(i)), 7);
      encoder.set(transform_flag(t, t.merge, i), 8);
      encoder.set(static_cast<std::int32_t>(t.direction), 9);
      encoder.set(static_cast<std::int32_t>(t.type), 10);
      // Covers the whole destination even when the channel buffer is smaller; the kernel gets the
      // buffer's own width and height separately.
      return CommandEncoder::Size{destination->get_width(), destination->get_height(), destination->get_depth()};
    });
  }
}

}  // namespace lumidrex
