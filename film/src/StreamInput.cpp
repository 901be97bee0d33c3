/*
 * Keeps an ordered list of colour spaces beside a separate default. Searches are linear and give
 * the first match or -1, add_space refuses an id already listed, and space_at falls back to the
 * default past the end.
 */
#include "lumidrex/film/StreamInput.h"

namespace lumidrex::processor {

const StreamColorSpace& StreamInput::space_at(std::size_t index) const {
  return index < spaces_.size() ? spaces_[index] : default_space_;
}

std::ptrdiff_t StreamInput::index_of_id(const std::string& id) const {
  for (std::size_t i = 0; i < spaces_.size(); ++i) {
    if (spaces_[i].id == id) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

std::ptrdiff_t StreamInput::index_of_name(const std::string& name) const {
  for (std::size_t i = 0; i < spaces_.size(); ++i) {
    if (spaces_[i].name == name) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

// Does not list the space: index_of_id finds it only after add_space.
void StreamInput::set_default_space(const StreamColorSpace& space) { default_space_ = space; }

bool StreamInput::add_space(const StreamColorSpace& space) {
  if (index_of_id(space.id) >= 0) return false;
  spaces_.push_back(space);
  return true;
}

}  // namespace lumidrex::processor
