#pragma once
// What the effects that analyse a frame at a reduced height share (halation, bloom): the
// working size of their passes and a hook that sees their work textures between passes.

#include <functional>
#include <memory>
#include <string_view>

#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

// The source's description scaled by s = min(basic_size / height, 1) (1 when that is not a
// number), width and height truncated; device-only memory, the given pixel format.
TextureDesc working_desc(const TextureDesc& source, float basic_size, TextureDesc::PixelFormat format);

// Called after a named pass with the texture it wrote; the texture is valid during the call.
using StageObserver = std::function<void(std::string_view stage, const std::shared_ptr<TextureHolder>& texture)>;

inline void notify(const StageObserver& observer, std::string_view stage, const std::shared_ptr<TextureHolder>& texture) {
  if (observer) observer(stage, texture);
}

}  // namespace lumidrex
