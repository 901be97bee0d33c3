#pragma once
// A kernel's region record (Kernel::set_mask): the frame as a window of a larger full frame,
// four floats x, y, width, height as fractions of the full frame.

#include <array>
#include <memory>
#include <optional>

#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

// The window of a region record; none without a record, or for a window without width or height.
std::optional<std::array<float, 4>> region_of(const std::shared_ptr<TextureHolder>& record);

}  // namespace lumidrex
