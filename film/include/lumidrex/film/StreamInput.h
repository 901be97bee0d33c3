#pragma once
// The input colour spaces a source can be declared in, with one default space.

#include <cstddef>
#include <string>
#include <vector>

#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/state/ColorSpaceList.h"

namespace lumidrex::processor {

// A table of colour spaces with unique ids, in insertion order. Read-only once built, so
// several threads may read it.
class StreamInput : public ColorSpaceList {
 public:
  // Empty table; the default space is the Rec.709 record ("rec_709_g22", not expandable).
  StreamInput() = default;
  StreamInput(const StreamInput&) = default;
  StreamInput& operator=(const StreamInput&) = default;
  ~StreamInput() override = default;

  // The entry at index; the default space for -1 (all bits set) or an index past the end.
  const StreamColorSpace& space_at(std::size_t index) const override;
  // Index of the first entry whose id equals id exactly, or -1.
  std::ptrdiff_t index_of_id(const std::string& id) const override;
  // Index of the first entry whose display name equals name exactly, or -1.
  virtual std::ptrdiff_t index_of_name(const std::string& name) const;

  void set_default_space(const StreamColorSpace& space);
  // False, with nothing added, when an entry with the same id exists.
  bool add_space(const StreamColorSpace& space);

  const StreamColorSpace& default_space() const { return default_space_; }
  const std::vector<StreamColorSpace>& spaces() const { return spaces_; }
  std::size_t size() const { return spaces_.size(); }

 private:
  StreamColorSpace default_space_;
  std::vector<StreamColorSpace> spaces_;
};

}  // namespace lumidrex::processor
