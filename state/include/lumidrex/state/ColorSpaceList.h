#pragma once
// What loading a state file needs of an input colour-space list.

#include <cstddef>
#include <string>

#include "lumidrex/core/StreamColorSpace.h"

namespace lumidrex {

class ColorSpaceList {
 public:
  virtual ~ColorSpaceList() = default;
  // The entry at index; the list's default space for -1 or an index past the end.
  virtual const StreamColorSpace& space_at(std::size_t index) const = 0;
  // Index of the first entry whose id equals id, or -1.
  virtual std::ptrdiff_t index_of_id(const std::string& id) const = 0;
};

}  // namespace lumidrex
