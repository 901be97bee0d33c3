#include "lumidrex/state/ColorSpaceList.h"
#include "lumidrex/state/State.h"

#include <exception>
#include <istream>
#include <ostream>
#include <sstream>

#include "lumidrex/core/User.h"
#include "lumidrex/state/ColorSpaceList.h"
#include "lumidrex/state/RecordBounds.h"
#include "lumidrex/state/StateJson.h"

namespace lumidrex {
namespace {

// state becomes read. Assigning a profile reference recomputes its hash from its id; the hash
// that was read stays.
void take(State& state, const State& read) {
  state = read;
  state.input.camera.profile.id_hash = read.input.camera.profile.id_hash;
  state.film.profile.id_hash = read.film.profile.id_hash;
  state.print_options.print_media.profile.id_hash = read.print_options.print_media.profile.id_hash;
}

}  // namespace

Error State::save_state(std::ostream& out, const platform::User& user) const {
  const State& state = *this;
  try {
    State copy(state);
    (void)copy.resolve_profiles(user, nullptr);
    // The document is composed in memory: a stream that throws halfway must not leave
    // the archive unwinding with open objects.
    std::ostringstream text;
    write_state_document(text, copy);
    out << text.view();
    out.flush();
  } catch (const std::exception& e) {
    return Error(ErrorCode::failure, e.what());
  } catch (...) {
    return Error(ErrorCode::failure, "unknown exception");
  }
  if (!out) return Error(ErrorCode::failure, format_error("The state file could not be written"));
  return ok();
}

Error State::load_state(std::istream& in, const platform::User& user,
                        const std::shared_ptr<const ColorSpaceList>& spaces) {
  State& state = *this;
  if (!spaces) {
    return Error(ErrorCode::failure, format_error("No input colour-space list to load the state file with"));
  }
  try {
    // Into a copy: a file that fails part-way leaves this State as it was.
    State read(state);
    read_state_document(in, read);
    fit_loaded_state(read);
    const auto index = spaces->index_of_id(read.input.space.id);
    read.input.space = spaces->space_at(static_cast<std::size_t>(index));
    take(state, read);
    return state.resolve_profiles(user, spaces);
  } catch (const std::exception& e) {
    return Error(ErrorCode::failure, e.what());
  } catch (...) {
    return Error(ErrorCode::failure, "unknown exception");
  }
}

}  // namespace lumidrex
