/*
 * Stores an image split into up to four float buffers, one per channel, each with its own scaled
 * size. Make builds the implementation, whose constructor first derives the four channel sizes and
 * then takes buffers from the shared pool. A channel that is masked out or scaled to nothing keeps
 * a null buffer, and users test for that before launching work.
 */
#include "lumidrex/gpu/ChannelsHolder.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {

namespace {
// Checks while the index is still signed; a negative value converted first would become a huge
// unsigned one.
std::size_t checked_index(int index) {
  if (index < 0 || index > 3) throw std::out_of_range("ChannelsHolder: channel index " + std::to_string(index));
  return static_cast<std::size_t>(index);
}
}  // namespace

// Rounds down: a width of 1921 at scale 0.5 gives 960. A scale of 0 gives 0, which leaves the
// channel without a buffer.
std::uint64_t ChannelsDesc::channel_width(int index) const {
  return static_cast<std::uint64_t>(std::floor(static_cast<float>(width) * scale.at(checked_index(index)).horizontal));
}

std::uint64_t ChannelsDesc::channel_height(int index) const {
  return static_cast<std::uint64_t>(std::floor(static_cast<float>(height) * scale.at(checked_index(index)).vertical));
}

// Returns a copy in which just the direction changes: forward and inverse swap, and any other
// value becomes QVRT_None.
ChannelsTransform ChannelsTransform::reversed() const {
  ChannelsTransform t = *this;
  t.direction = direction == QVRT_Forward ? QVRT_Inverse : direction == QVRT_Inverse ? QVRT_Forward : QVRT_None;
  return t;
}

namespace impl {

struct ChannelItem {
  std::array<bool, 4> mask{};
  std::shared_ptr<std::array<std::shared_ptr<MemoryHolder>, 4>> channels =
      std::make_shared<std::array<std::shared_ptr<MemoryHolder>, 4>>();
};

// Joins the channel interface with Command, which supplies the queue the buffers are allocated on.
struct ChannelsHolder final : lumidrex::ChannelsHolder, lumidrex::Command {
  ChannelItem item;
  ChannelsDesc desc;
  std::shared_ptr<std::array<ChannelsDesc, 4>> channel_descs = std::make_shared<std::array<ChannelsDesc, 4>>();

  ChannelsHolder(const void* command_queue, const ChannelsDesc& description, const Mask& mask)
      : lumidrex::Command(command_queue, default_wait_until_completed), desc(description) {
    item.mask = mask;
    // Each entry starts as a copy of the full description and then has its extent replaced. The
    // copy still carries the scales, so calling channel_width on an entry would scale it a second
    // time.
    for (int i = 0; i < 4; ++i) {
      auto& d = (*channel_descs)[static_cast<std::size_t>(i)];
      d = desc;
      d.width = desc.channel_width(i);
      d.height = desc.channel_height(i);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      const auto& d = (*channel_descs)[i];
      // One float per sample: a 1920 x 1080 channel takes 8294400 bytes.
      const std::uint64_t bytes = d.width * d.height * sizeof(float);
      if (bytes == 0 || !mask[i]) continue;
      (*item.channels)[i] = lumidrex::TexturePool::shared().buffer(get_command_queue(), bytes);
    }
  }

  std::uint64_t get_width(int index) const override { return (*channel_descs)[checked_index(index)].width; }
  std::uint64_t get_height(int index) const override { return (*channel_descs)[checked_index(index)].height; }
  ChannelsDesc::Scale get_scale(int index) const override { return desc.scale[checked_index(index)]; }
  // This is the full image's description, not a channel's; ChannelsInput compares it with a new
  // source to decide whether the buffers still fit.
  ChannelsDesc get_desc() const override { return desc; }
  const std::shared_ptr<MemoryHolder>& get_channel(int index) const override {
    return (*item.channels)[checked_index(index)];
  }
  std::shared_ptr<MemoryHolder>& get_channel(int index) override { return (*item.channels)[checked_index(index)]; }
  // Counts slots, not allocated buffers, so a loop up to this number still has to test for null.
  std::size_t size() const override { return 4; }
};

}  // namespace impl

std::shared_ptr<ChannelsHolder> ChannelsHolder::Make(const void* command_queue, const ChannelsDesc& desc,
                                                     const Mask& mask) {
  return std::make_shared<impl::ChannelsHolder>(command_queue, desc, mask);
}

}  // namespace lumidrex
