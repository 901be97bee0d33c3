#pragma once
// Saving and loading the state file, and tying a State's profile references to the files
// of a user container.

#include <iosfwd>
#include <memory>
#include <string>

#include "lumidrex/core/Error.h"
#include "lumidrex/state/ColorSpaceList.h"
#include "lumidrex/state/State.h"

namespace lumidrex::platform {
class User;
}

namespace lumidrex {

// Writes a resolved copy of state as the state file; state itself is not changed. The
// resolution's result does not stop the write. 0, or 400 with the exception's text; 400
// also when the stream reports a failed write. The stream is flushed, not closed.
Error save_state(const State& state, std::ostream& out, const platform::User& user);

// Reads the state file into state in place (values the file lacks stay), replaces the
// input colour space by the list's entry of the same id (the list's default for an unknown
// id) and resolves the profiles. 400 with the reader's text when reading fails, 400 when
// spaces is empty (nothing is read then), else the result of resolve_profiles.
Error load_state(State& state, std::istream& in, const platform::User& user,
                 const std::shared_ptr<const ColorSpaceList>& spaces);

// Film, print media, then camera, each with the id its record holds; stops at the first
// failure and returns it. An exception becomes 400 with its text. spaces may be empty.
Error resolve_profiles(State& state, const platform::User& user,
                       const std::shared_ptr<const ColorSpaceList>& spaces);

// film.profile: sets id and the two folders, then takes id, hash and local path from the
// film storage's profile and is_exist from whether its file can be read. The storage's
// error when the id is unknown (the folders stay set).
Error resolve_film_profile(State& state, const std::string& id, const platform::User& user);

// print_options.print_media.profile against the transform registry; copies the resolved
// entry's flags (the first entry's while print is off) into film.profile.normalize,
// film.compensate_paper and print_options.cineon_print_space. Always 0.
Error resolve_print_media(State& state, const std::string& id, const platform::User& user);

// input.camera.profile: with a camera input space (type 30) resolved from the camera
// storage, enabling the camera and switching film compression off; otherwise the input
// space is refreshed from spaces when given.
Error resolve_camera_profile(State& state, const std::string& id, const platform::User& user,
                             const std::shared_ptr<const ColorSpaceList>& spaces);

}  // namespace lumidrex
