#pragma once
// Build flags of a new instance's State: byte 0 (include) of each tool record says whether the
// pipeline builds the tool's kernels at all. They follow the tool mask; no page sets them.

#include <cstdint>

#include "lumidrex/state/State.h"

namespace lumidrex::ofx {

// Writes the build flags of every tool from tool_mask, tool by tool in the order of the pages.
void write_build_flags(State& state, std::uint32_t tool_mask);

}  // namespace lumidrex::ofx
