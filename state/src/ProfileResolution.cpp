/*
 * Turns the ids stored in a State into usable film, print and camera records. The user container
 * supplies film and camera profiles, and the transform registry supplies print media.
 * State::resolve_profiles runs the three steps in that order and stops at the first error, with
 * the changes made so far left in place. A film or camera file that cannot be read is not an
 * error: the step succeeds and is_exist is false.
 */
#include <exception>

#include "lumidrex/catalogue/ProfilePath.h"
#include "lumidrex/catalogue/camera/ProfileStorage.h"
#include "lumidrex/catalogue/film/ProfileStorage.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/User.h"
#include "lumidrex/state/ColorSpaceList.h"
#include "lumidrex/state/ColorSpaceList.h"
#include "lumidrex/state/State.h"
#include "lumidrex/state/TransformRegistry.h"

namespace lumidrex {
namespace {

// A profile's local path only counts when it stays inside the container's LUTs folder.
bool profile_file_readable(const std::string& container_dir, const std::string& local_path) {
  const auto path = platform::profile_file_path(container_dir, local_path);
  // Both parts must hold: a path was produced, and the access check returned a value that tests
  // false, which here means no error.
  return path && !check_file_access(*path, 4);
}

Error missing_storage(const char* kind) {
  return Error(ErrorCode::failure, format_error("The user container has no %s profile storage", kind));
}

// Two of the three flags land on the film, so resolving the print media also changes film state.
// Since resolve_profiles runs the film step first, the registry's normalize is the last one
// written there.
void apply_transform_flags(State& state, const TransformEntry& entry) {
  state.film.profile.normalize = entry.normalize;
  state.film.compensate_paper = entry.compensate_paper;
  state.print_options.cineon_print_space = entry.cineon_print_space;
}

}  // namespace

Error State::resolve_film_profile(const std::string& id, const platform::User& user) {
  State& state = *this;
  auto& profile = state.film.profile;
  profile.id = id;
  profile.cache_dir_path = user.get_film_lut_cache_dir(false);
  profile.storage_dir_path = user.get_container_dir();

  const auto storage = user.get_film_storage();
  if (!storage) return missing_storage("film");
  // The id and both directories are already assigned by now, so they stay changed even when this
  // lookup fails.
  auto found = storage->get_profile(profile.id, -1);
  if (!found) return found.error();
  profile.set(*found);
  // Comes after set, so that the test uses local_path as it stands once the stored profile has
  // been applied.
  profile.is_exist = profile_file_readable(profile.storage_dir_path, profile.local_path);
  return ok();
}

Error State::resolve_print_media(const std::string& id, const platform::User& user) {
  State& state = *this;
  auto& media = state.print_options.print_media.profile;
  media.id = id;
  const auto entries = transform_registry().entries();
  // Points at an element of entries, so entries has to stay alive and unchanged until the last use
  // below.
  const TransformEntry* found = nullptr;
  for (const auto& entry : entries) {
    if (entry.id == media.id) {
      found = &entry;
      break;
    }
  }

  // With printing disabled the flags come from the first registry entry, whatever id was asked
  // for. Of the media record only the id is updated; an empty registry leaves the flags alone too.
  if (!state.print_options.enabled) {
    if (!entries.empty()) apply_transform_flags(state, entries.front());
    return ok();
  }
  if (!found) {
    // An unknown id is reported through is_exist, not as an error, and the transform flags keep
    // their earlier values.
    media.is_exist = false;
    return ok();
  }
  if (found->is_function || found->path.empty()) {
    media = states::CLutFile{};  // assignment: the hash of the empty id
    // Set after the reset, which has just cleared the id.
    media.id = found->id;
    media.is_exist = false;
  } else {
    media.cache_dir_path = user.get_print_lut_cache_dir(false);
    // An entry from outside the container gets an empty storage directory, leaving its path to
    // stand alone.
    media.storage_dir_path = found->in_container ? user.get_container_dir() : std::string();
    media.id = found->id;
    media.id_hash = fnv1a64(found->id);
    media.local_path = found->path;
    // Here true means that the registry lists a path; the file itself is not tested in this step.
    media.is_exist = true;
  }
  apply_transform_flags(state, *found);
  return ok();
}

Error State::resolve_camera_profile(const std::string& id, const platform::User& user,
                                    const std::shared_ptr<const ColorSpaceList>& spaces) {
  State& state = *this;
  auto& camera = state.input.camera;
  camera.profile.id = id;
  // Only a camera input space uses the profile storage. For other types the camera record gets the
  // id and nothing more.
  if (state.input.space.type == QVRT_Camera) {
    camera.profile.cache_dir_path = user.get_camera_lut_cache_dir(false);
    camera.profile.storage_dir_path = user.get_container_dir();
    const auto storage = user.get_camera_storage();
    if (!storage) return missing_storage("camera");
    auto found = storage->get_profile(camera.profile.id, -1);
    if (!found) return found.error();
    camera.profile.set(*found);
    // Reached only after the profile was found, so a failed lookup leaves enabled as it was.
    camera.enabled = true;
    camera.profile.is_exist = profile_file_readable(camera.profile.storage_dir_path, camera.profile.local_path);
    // Choosing a camera profile turns film compression off; the other branch does not touch it.
    state.film.compression_enabled = false;
    return ok();
  }
  // Without a list the input space stays as it is; with one, it is replaced by the list's entry
  // for the same id.
  if (spaces) {
    const auto index = spaces->index_of_id(state.input.space.id);
    state.input.space = spaces->space_at(static_cast<std::size_t>(index));
  }
  return ok();
}

Error State::resolve_profiles(const platform::User& user, const std::shared_ptr<const ColorSpaceList>& spaces) {
  State& state = *this;
  // Exceptions from any step become failure errors here, so callers have only the returned Error
  // to handle.
  try {
    // Copies: each step assigns the record's id while reading the given one.
    const std::string film_id = state.film.profile.id;
    if (auto error = state.resolve_film_profile(film_id, user)) return error;
    const std::string print_id = state.print_options.print_media.profile.id;
    if (auto error = state.resolve_print_media(print_id, user)) return error;
    const std::string camera_id = state.input.camera.profile.id;
    return state.resolve_camera_profile(camera_id, user, spaces);
  } catch (const std::exception& e) {
    return Error(ErrorCode::failure, e.what());
  } catch (...) {
    return Error(ErrorCode::failure, "unknown exception");
  }
}

}  // namespace lumidrex
