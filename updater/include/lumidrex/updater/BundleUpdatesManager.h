#pragma once
// The bundle route: the profiles bundle is downloaded, merged into the user container, and the
// three profile databases are rebuilt from the LUT files and "LUTs/references.json" it brought.

#include <QFuture>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/catalogue/XmpLutFile.h"
#include "lumidrex/catalogue/camera/ProfileInfo.h"
#include "lumidrex/catalogue/common/ProfileInfo.h"
#include "lumidrex/core/Error.h"
#include "lumidrex/core/User.h"
#include "lumidrex/updater/ProfilesBundle.h"

namespace lumidrex::common::profile {

// The bundle file's address below a bundle service's base address (the "__REST_URL__" preference).
std::string bundle_url(const std::string& base_url);

class BundleUpdatesManager {
 public:
  // token: the bearer credential, the access token that a profile-server client holds after its
  // login (Client::get_access_token); it may be set later. It is never logged.
  BundleUpdatesManager(std::string url, std::shared_ptr<platform::User> user, std::string token = {});

  void set_token(std::string token) { token_ = std::move(token); }
  // Time limits, and the trusted roots of tests.
  void set_download_options(BundleDownloadOptions options) { options_ = std::move(options); }

  // Starts download_bundle_file on a detached thread of its own, which owns copies of what it
  // needs (the manager may go meanwhile), calls progress and then done with the bundle file's
  // path or the Error (an exception becomes 400 with its text), on that thread. Nothing is
  // shared with the caller after the start, so done may go on with the bundle there.
  using Done = std::function<void(expected<std::string> path)>;
  void download(BundleProgress progress, Done done) const;
  // The same, settling the future on the download's thread (continuations without a context
  // run there).
  QFuture<std::string> download(BundleProgress progress) const;
  // ProfilesBundle::extract of path into the container folder, then install_bundle_profiles, on
  // the calling thread; the future is settled when this returns. A file that download made is
  // removed with its folder afterwards, whatever the outcome.
  QFuture<void> update_container(const std::string& path) const;

  const std::string& get_url() const { return url_; }
  std::shared_ptr<platform::User> get_user() const { return user_; }

 private:
  std::string url_;
  std::string token_;
  std::shared_ptr<platform::User> user_;
  BundleDownloadOptions options_;
};

// Names of the regular files of folder (not of its subfolders) that end in "mlut" or "clut",
// sorted. A folder that cannot be listed gives "Error accessing directory: " and the reason on
// standard error, and the names found so far.
std::vector<std::string> list_lut_files(const std::string& folder);

// Records made from a LUT file's metadata, stored as published. Film and print: file_size is the
// number of payloads; camera: the length of its payload.
ProfileInfo profile_info_from_lut_file(const platform::XmpLutFile& lut, const std::string& local_path);
camera::ProfileInfo camera_profile_info_from_lut_file(const platform::XmpLutFile& lut, const std::string& local_path);

// Writes one row per LUT file of the container's film, print and camera folders (local_path
// "/LUTs/<kind>/<file name>") and the camera references of "LUTs/references.json". The first
// file whose metadata cannot be read ends the step with its Error (rows written so far stay);
// a missing or malformed references file ends it with 400 before any camera row. Database
// write failures are left to the storages' log.
Error install_bundle_profiles(const platform::User& user);

}  // namespace lumidrex::common::profile
