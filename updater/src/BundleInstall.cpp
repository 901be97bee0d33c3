/*
 * Registers the LUT files of an unpacked bundle in the user's film, print and camera databases.
 * For each kind, install_bundle_profiles lists the folder, reads each file and passes the record
 * built from it to the matching storage. The camera references are loaded after film and print and
 * before the camera profiles. The first reader Error ends the run, and nothing here undoes the
 * records stored before it.
 */
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "lumidrex/catalogue/camera/ProfileStorage.h"
#include "lumidrex/catalogue/film/ProfileStorage.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/updater/BundleUpdatesManager.h"

namespace lumidrex::common::profile {
namespace {

namespace fs = std::filesystem;

// Folders and reader of one kind of LUT file.
struct Kind {
  std::string folder;     // absolute
  std::string relative;   // "/LUTs/<kind>"
  std::string cache_dir;  // absolute
};

// Reads every LUT file of the kind and hands its record to store; the first reader Error ends it.
template <class Read, class Store>
Error install_kind(const Kind& kind, Read read, Store store) {
  const auto names = list_lut_files(kind.folder);
  if (!names.empty()) (void)make_directories(kind.cache_dir);  // a cache that cannot be written is only logged
  for (const auto& name : names) {
    auto lut = read(kind.folder + "/" + name, kind.cache_dir, false);
    if (!lut) return lut.error();
    // The file is read by its absolute path but recorded by the relative one: "a.mlut" in
    // "/LUTs/film" is stored as "/LUTs/film/a.mlut".
    store(*lut, kind.relative + "/" + name);
  }
  return ok();
}

// The values fill Kind by position. All three are strings, so swapping the absolute and the
// relative folder would still compile.
Kind film_kind(const platform::User& user) {
  return {user.get_film_lut_dir(false), user.get_film_lut_dir(true), user.get_film_lut_cache_dir(false)};
}
Kind print_kind(const platform::User& user) {
  return {user.get_print_lut_dir(false), user.get_print_lut_dir(true), user.get_print_lut_cache_dir(false)};
}
Kind camera_kind(const platform::User& user) {
  return {user.get_camera_lut_dir(false), user.get_camera_lut_dir(true), user.get_camera_lut_cache_dir(false)};
}

// The JSON parser throws on malformed text, and the conversion can throw on a value of the wrong
// type. Both become an Error here, so the caller has one kind of failure to handle.
expected<camera::References> read_references(const std::string& path) {
  try {
    const auto text = read_file(path);
    if (!text) return unexpected(Error(ErrorCode::failure, text.error().message()));
    camera::References references;
    from_json(nlohmann::json::parse(*text), references);
    return references;
  } catch (const std::exception& e) {
    return unexpected(Error(ErrorCode::failure, e.what()));
  }
}

}  // namespace

// A folder that cannot be opened gives an empty list and a message, which install_kind treats as
// nothing to install. Directory order is unspecified, so the names are sorted to make each run go
// through the files in the same order.
std::vector<std::string> list_lut_files(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator walk(folder, ec);
  for (const fs::directory_iterator end; !ec && walk != end; walk.increment(ec)) {
    const auto name = walk->path().filename().string();
    // The suffixes have no dot, so "a.mlut" and "a-mlut" both match. Either suffix is accepted in
    // whichever folder is listed; the reader is chosen by the kind and not by the suffix.
    if (walk->is_regular_file(ec) && (name.ends_with("mlut") || name.ends_with("clut"))) names.push_back(name);
  }
  if (ec) std::cerr << "Error accessing directory: " << ec.message() << std::endl;
  std::sort(names.begin(), names.end());
  return names;
}

ProfileInfo profile_info_from_lut_file(const platform::XmpLutFile& lut, const std::string& local_path) {
  ProfileInfo info;
  info.id = lut.get_id();
  info.author = lut.get_author();
  info.caption = lut.get_caption();
  info.film_type = lut.get_film_type();
  info.color_type = lut.get_color_type();
  info.datetime = static_cast<std::int64_t>(lut.get_datetime());
  info.local_path = local_path;
  info.ISO_index = static_cast<std::uint32_t>(lut.get_iso_index());
  info.revision = lut.get_revision();
  info.is_photo_enabled = lut.is_photo_enabled();
  info.is_video_enabled = lut.is_video_enabled();
  info.expand_mode = lut.get_expand_blending_mode();
  info.expand_impact = lut.get_expand_impact();
  info.file_size = lut.get_payloads().size();
  // Set for each record built here; the flag is not read from the LUT file.
  info.is_published = true;
  return info;
}

camera::ProfileInfo camera_profile_info_from_lut_file(const platform::XmpLutFile& lut, const std::string& local_path) {
  camera::ProfileInfo info;
  info.id = lut.get_id();
  info.author = lut.get_author();
  info.caption = lut.get_caption();
  info.revision = lut.get_revision();
  info.local_path = local_path;
  info.vendor_id = lut.get_vendor();
  info.model_id = lut.get_model();
  info.format_id = lut.get_format();
  info.is_photo_enabled = lut.is_photo_enabled();
  info.is_video_enabled = lut.is_video_enabled();
  // front() on an empty list is undefined, so a file without payloads gets size 0. Otherwise the
  // size is that of the first payload.
  info.file_size = lut.get_payloads().empty() ? 0 : lut.get_payloads().front().size();
  info.is_published = true;
  return info;
}

Error install_bundle_profiles(const platform::User& user) {
  const auto film = user.get_film_storage();
  const auto print = user.get_print_storage();
  const auto cameras = user.get_camera_storage();
  // Checked before the first write, so a database that is not open cannot leave one kind installed
  // and another not.
  if (!film || !print || !cameras) return Error(ErrorCode::failure, "The profile databases are not open");
  const auto read_film = [](const std::string& path, const std::string& cache, bool ignore) {
    return platform::read_mlut_xmp(path, cache, ignore);
  };
  const std::pair<Kind, std::shared_ptr<platform::film::ProfileStorage>> kinds[] = {{film_kind(user), film},
                                                                                    {print_kind(user), print}};
  for (const auto& [kind, storage] : kinds) {
    // A plain reference for the lambda below, because capturing a structured binding is not
    // allowed before C++20.
    const auto& target = storage;
    // The storage's result is dropped, so a record it refuses does not stop the remaining files;
    // an unreadable LUT file does.
    if (auto e = install_kind(kind, read_film, [&](const platform::XmpLutFile& lut, const std::string& path) {
          (void)target->update_profile(profile_info_from_lut_file(lut, path), false);
        })) {
      return e;
    }
  }
  // A missing or malformed references file ends the install here: film and print records are
  // already stored, and no camera profile is read.
  const auto references = read_references(user.get_container_dir() + "/LUTs/references.json");
  if (!references) return references.error();
  (void)cameras->update_references(*references);
  const auto read_camera = [](const std::string& path, const std::string& cache, bool ignore) {
    return platform::read_clut_xmp(path, cache, ignore);
  };
  return install_kind(camera_kind(user), read_camera, [&](const platform::XmpLutFile& lut, const std::string& path) {
    (void)cameras->update_profile(camera_profile_info_from_lut_file(lut, path));
  });
}

}  // namespace lumidrex::common::profile
