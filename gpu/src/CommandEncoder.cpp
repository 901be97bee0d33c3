/*
 * Works out the launch grid for a kernel and forwards scalar arguments as raw bytes. compute_size
 * chooses a work group from the device's maximum or from a size set earlier, then rounds the
 * requested extent up to whole groups. The typed set overloads all end in the one taking a
 * pointer, a byte count and an index.
 */
#include "lumidrex/gpu/CommandEncoder.h"

#include <stdexcept>

#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

// Gives the smallest number of dimensions that still expresses the grid. A group taller than one
// row needs two, even if the global height is 1.
std::uint32_t ComputeSize::dimensions() const {
  if (global_depth != 1 || local_depth != 1) return 3;
  if (global_height != 1) return 2;
  return local_height == 1 ? 1 : 2;
}

ComputeSize CommandEncoder::compute_size(const std::shared_ptr<TextureHolder>& texture) const {
  return compute_size(texture->get_width(), texture->get_height(), texture->get_depth());
}

ComputeSize CommandEncoder::compute_size(const Size& size) const {
  return compute_size(size.width, size.height, size.depth);
}

// For m = 256 the group is 16 x 16, so 1920 x 1080 becomes 120 x 68 groups and a global size of
// 1920 x 1088. The launch can thus contain items beyond the requested extent.
ComputeSize CommandEncoder::compute_size(std::uint64_t width, std::uint64_t height, std::uint64_t depth) const {
  const std::uint64_t m = get_max_work_group_size();
  ComputeSize grid;
  // A preset group applies when both sides are set and the product fits the device; otherwise it
  // is passed over silently and the default rule decides.
  if (group_width_ > 0 && group_height_ > 0 && group_width_ * group_height_ <= m) {
    grid.local_width = group_width_;
    grid.local_height = group_height_;
  } else if (m < 16) {
    // Below the rule's range: one row of m items (never a zero-sized group).
    grid.local_width = m == 0 ? 1 : m;
    grid.local_height = 1;
  } else if (m <= 256) {
    grid.local_width = 16;
    // Integer division keeps the group within the limit: m = 100 gives 16 x 6 = 96 items.
    grid.local_height = m / 16;
  } else if (m <= 1024) {
    grid.local_width = m / 16;
    grid.local_height = 16;
  } else {
    // For m = 4096 this gives groups of 128 x 32.
    grid.local_width = m / 32;
    grid.local_height = 32;
  }
  grid.local_depth = 1;
  // Division rounding up, so a partly filled group at the edge is still launched.
  const std::uint64_t groups_x = (width + grid.local_width - 1) / grid.local_width;
  const std::uint64_t groups_y = (height + grid.local_height - 1) / grid.local_height;
  grid.global_width = grid.local_width * groups_x;
  grid.global_height = grid.local_height * groups_y;
  grid.global_depth = depth;
  grid.work_groups = groups_x * groups_y;
  return grid;
}

void CommandEncoder::set_group_size(std::uint64_t width, std::uint64_t height) {
  group_width_ = width;
  group_height_ = height;
}

// FastBlur requests local memory for its input and row passes, so those need an encoder that
// supplies its own version of this call.
void CommandEncoder::set_local(std::uint64_t, std::uint32_t) {
  throw std::logic_error("CommandEncoder: no local memory on this encoder");
}

// The number of bytes sent is the size of the C++ type, so the overload a caller selects must
// match the kernel parameter. This is why callers cast explicitly to types such as std::int32_t.
void CommandEncoder::set(float value, std::uint32_t index) { set(&value, sizeof value, index); }
void CommandEncoder::set(std::uint32_t value, std::uint32_t index) { set(&value, sizeof value, index); }
void CommandEncoder::set(std::uint16_t value, std::uint32_t index) { set(&value, sizeof value, index); }
void CommandEncoder::set(std::uint8_t value, std::uint32_t index) { set(&value, sizeof value, index); }
void CommandEncoder::set(std::int32_t value, std::uint32_t index) { set(&value, sizeof value, index); }
void CommandEncoder::set(std::int16_t value, std::uint32_t index) { set(&value, sizeof value, index); }
void CommandEncoder::set(std::int8_t value, std::uint32_t index) { set(&value, sizeof value, index); }
void CommandEncoder::set(char value, std::uint32_t index) { set(&value, sizeof value, index); }

}  // namespace lumidrex
