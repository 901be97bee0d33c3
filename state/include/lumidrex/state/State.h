#pragma once
// The complete look settings of one plug-in instance or one LUT export.

#include <iosfwd>
#include <memory>
#include <string>

#include "lumidrex/core/Error.h"
#include "lumidrex/state/Bloom.h"
#include "lumidrex/state/Blur.h"
#include "lumidrex/state/ColorChecker.h"
#include "lumidrex/state/Expand.h"
#include "lumidrex/state/Export.h"
#include "lumidrex/state/FilmBreath.h"
#include "lumidrex/state/FilmCompression.h"
#include "lumidrex/state/FilmDamage.h"
#include "lumidrex/state/FilmProfile.h"
#include "lumidrex/state/GateWeave.h"
#include "lumidrex/state/Grain.h"
#include "lumidrex/state/Halation.h"
#include "lumidrex/state/Input.h"
#include "lumidrex/state/Output.h"
#include "lumidrex/state/Overscan.h"
#include "lumidrex/state/Print.h"
#include "lumidrex/state/Vignette.h"

namespace lumidrex::platform {
class User;
}

namespace lumidrex {

class ColorSpaceList;

// Members are copied one by one; film_damage and overscan under their own locks.
struct State {
  bool enabled = true;  // master switch the export tests before applying its choices
  states::Input input;
  states::FilmProfile film;
  states::FilmCompression film_compression;
  states::Expand expand;
  states::Print print_options;
  states::Grain grain_options;
  states::Halation halation_options;
  states::Bloom bloom_options;
  states::Vignette vignette_options;
  states::FilmDamage film_damage;
  states::FilmBreath film_breath;
  states::Overscan overscan;
  states::GateWeave gate_weave;
  states::Blur blur;                  // never written
  states::ColorChecker color_checker;  // never written
  states::Output output;
  states::Export export_options;

  // The state file and the profile references (StateFile.cpp, ProfileResolution.cpp).

  // Writes a resolved copy as the state file; this State is not changed. The resolution's
  // result does not stop the write. 0, or 400 with the exception's text; 400 also when the
  // stream reports a failed write. The stream is flushed, not closed.
  Error save_state(std::ostream& out, const platform::User& user) const;

  // Reads the state file into a copy of this State (values the file lacks stay), fits it to the
  // records' bounds (fit_loaded_state), replaces the input colour space by the list's entry of
  // the same id (the list's default for an unknown id), takes the copy and resolves the
  // profiles. 400 with the reader's text when reading
  // fails, 400 when spaces is empty; this State is unchanged then. Else the result of
  // resolve_profiles.
  Error load_state(std::istream& in, const platform::User& user, const std::shared_ptr<const ColorSpaceList>& spaces);

  // Film, print media, then camera, each with the id its record holds; stops at the first
  // failure and returns it. An exception becomes 400 with its text. spaces may be empty.
  Error resolve_profiles(const platform::User& user, const std::shared_ptr<const ColorSpaceList>& spaces);

  // film.profile: sets id and the two folders, then takes id, hash and local path from the
  // film storage's profile and is_exist from whether its file can be read. The storage's
  // error when the id is unknown (the folders stay set).
  Error resolve_film_profile(const std::string& id, const platform::User& user);

  // print_options.print_media.profile against the transform registry; copies the resolved
  // entry's flags (the first entry's while print is off) into film.profile.normalize,
  // film.compensate_paper and print_options.cineon_print_space. Always 0.
  Error resolve_print_media(const std::string& id, const platform::User& user);

  // input.camera.profile: with a camera input space (type 30) resolved from the camera
  // storage, enabling the camera and switching film compression off; otherwise the input
  // space is refreshed from spaces when given.
  Error resolve_camera_profile(const std::string& id, const platform::User& user,
                               const std::shared_ptr<const ColorSpaceList>& spaces);
};

}  // namespace lumidrex
