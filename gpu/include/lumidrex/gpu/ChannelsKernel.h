#pragma once
// Split of a texture into channel buffers and the merge of channel buffers into a texture.

#include <memory>
#include <string>

#include "lumidrex/gpu/ChannelsHolder.h"
#include "lumidrex/gpu/Kernel.h"

namespace lumidrex {

// Fills one buffer per enabled channel from its source, resampled to the channel's size and
// passed through the transform's curve. It has no destination.
class ChannelsInput : public Kernel {
 public:
  ChannelsInput(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                const ChannelsTransform& transform, const std::array<ChannelsDesc::Scale, 4>& scale,
                const ChannelsHolder::Mask& enabled, bool wait_until_completed, const std::string& library_path = {});
  ~ChannelsInput() override;

  using Kernel::process;
  // Makes the holder at the first launch, then runs "image_to_one_channel" once per buffer.
  void process() override;
  // Keeps the holder only for a texture of the holder's width and height.
  void set_source(const std::shared_ptr<TextureHolder>& source) override;
  // Ignored: the destination stays empty.
  void set_destination(const std::shared_ptr<TextureHolder>& destination) override;

  virtual void set_transform(const ChannelsTransform& transform);
  virtual const ChannelsTransform& get_transform() const;

  // Empty before the first launch.
  std::shared_ptr<ChannelsHolder> get_channels() const;

 private:
  struct Private;
  std::shared_ptr<Private> private_;
};

// Writes every channel that has a buffer into its destination, resampled to the destination's
// size; the other channels keep their values (each launch reads them from a copy of the
// destination, since one image is not both read and written in a launch).
class ChannelsOutput : public Kernel {
 public:
  ChannelsOutput(const void* command_queue, const std::shared_ptr<TextureHolder>& destination,
                 const std::shared_ptr<ChannelsHolder>& channels, const ChannelsTransform& transform,
                 bool wait_until_completed, const std::string& library_path = {});
  ~ChannelsOutput() override;

  using Kernel::process;
  void process() override;
  // Ignored: the source stays empty.
  void set_source(const std::shared_ptr<TextureHolder>& source) override;

  virtual void set_transform(const ChannelsTransform& transform);
  virtual void set_channels(const std::shared_ptr<ChannelsHolder>& channels);
  virtual const ChannelsTransform& get_transform() const;

 private:
  struct Private;
  std::shared_ptr<Private> private_;
};

}  // namespace lumidrex
