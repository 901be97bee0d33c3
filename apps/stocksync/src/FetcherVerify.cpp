// The store's verification of the stored profile files against their ".md5" files.
#include <QCryptographicHash>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "KindInfo.h"
#include "lumidrex/catalogue/ProfilePath.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Paths.h"
#include "lumidrex/stocksync/FetcherState.h"

namespace lumidrex::platform::fetcher {
namespace {

// A digest file holds 32 characters; anything much longer is no digest.
constexpr std::uint64_t kDigestFileLimit = 4096;

// The 32 lowercase hexadecimal digits of the file's MD5 digest; nothing when it cannot be read.
std::optional<std::string> md5_of_file(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QCryptographicHash hash(QCryptographicHash::Md5);
  // Reads the device in pieces up to its end, so a large file is not held in memory, and reports
  // false when reading fails.
  if (!hash.addData(&file)) return std::nullopt;
  return hash.result().toHex().toStdString();
}

}  // namespace

// Returns the number of profiles that failed. A file passes cheaply when its digest equals the
// stored one; otherwise it is read by the validity function, and a good file gets a fresh digest
// so that the next run is quick. A file that fails both is deleted, provided it lies inside
// luts_folder. The callbacks keep this loop independent of the kind and of the managers.
int state::verify_files_md5(const std::vector<std::string>& ids, const PathFunction& path_of,
                            const CaptionFunction& caption, const ValidityFunction& validity,
                            const ProgressFunction& progress, const std::filesystem::path& luts_folder) {
  const auto total = ids.size();
  std::size_t done = 0;
  int failures = 0;
  for (const auto& id : ids) {
    const auto path = path_of(id);
    // Called before the slow hashing, so the widget names the profile that is being worked on.
    caption(id);
    // For an empty path this is just ".md5", which is neither read nor written, because digest
    // stays empty and valid stays false.
    const auto digest_path = path + ".md5";
    ++done;
    // The first of three files gives 33 and the second 66, as fractions are cut off. total cannot
    // be zero inside the loop.
    const auto percent = truncate_percent(static_cast<float>(done) / static_cast<float>(total) * 100.0f);
    const auto digest = path.empty() ? std::nullopt : md5_of_file(path);
    // A missing digest file becomes an empty string, which never equals 32 digits, so the file
    // goes on to the validity check.
    if (digest && read_file(digest_path, kDigestFileLimit).value_or(std::string()) == *digest) {
      progress(percent);
      continue;
    }
    const bool valid = !path.empty() && validity(path);
    progress(percent);
    if (valid) {
      if (digest) (void)write_file_atomically(digest_path, *digest, 0644);  // unwritten: checked again next run
      continue;
    }
    ++failures;
    // The path derives from the profile's stored local path, so it is compared with the LUTs
    // folder before anything is deleted.
    if (path.empty() || !is_inside(luts_folder, path)) {
      push_error(
          Error(ErrorCode::no_access,
                format_error("Profile %s: its file lies outside the LUTs folder and was not deleted", id.c_str())));
    } else if (std::remove(path.c_str()) != 0) {
      push_error(Error(ErrorCode::no_access, std::strerror(errno)));
    }
  }
  // Also covers an empty list, where the loop publishes nothing and this reports 100. Any failure
  // sets the bar back to 0.
  progress(failures == 0 ? 100 : 0);
  return failures;
}

// Supplies verify_files_md5 with callbacks bound to one kind and publishes the result as a
// finished or failed verification. The callbacks capture locals by reference, which is sound
// because they are only used during that call.
template <class Manager>
void state::verify_kind(Manager* manager, const KindInfo& kind) {
  const auto user = manager ? manager->get_user() : nullptr;
  const auto storage = manager ? manager->get_storage() : nullptr;
  if (!user || !storage) {
    return push_failure(Error(ErrorCode::internal_error, "Update manager has been failed"), {kind.verify});
  }
  const auto cache_dir = ((*user).*kind.cache_dir)(false);
  if (auto e = make_directories(cache_dir)) {
    push_failure(e, {kind.verify});
  }
  const auto container = user->get_container_dir();
  // An id without a stored profile, or with a local path that profile_file_path does not accept,
  // gives an empty string. verify_files_md5 counts that as a failure and deletes nothing.
  const auto path_of = [&](const std::string& id) {
    const auto stored = storage->get_profile(id, -1);
    if (!stored) return std::string();
    return platform::profile_file_path(container, stored->local_path).value_or(std::string());
  };
  const auto caption = [&](const std::string& id) {
    const auto stored = storage->get_profile(id, -1);
    if (!stored) return std::string();
    publish(kind.profiles, profile_info_t{profile_pending, stored->id,
                                          record_caption(stored->id, stored->caption, kind.id_in_verify)});
    return stored->caption;
  };
  const auto valid = [&](const std::string& path) { return kind.valid(path, cache_dir); };
  const auto progress = [&](std::uint64_t percent) { publish(kind.progress, progress_t{percent}); };

  // The ids are collected once up front, so the total behind the percentages stays fixed during
  // the loop.
  const int failures = verify_files_md5(storage_ids(storage.get()), path_of, caption, valid, progress,
                                        std::filesystem::path(container) / "LUTs");
  if (failures == 0) return push_action(action_finished, kind.verify, storage_ids(storage.get()).size());
  push_failure(Error(ErrorCode::no_access, std::to_string(failures) + " " + kind.verify_title +
                                               " Profiles could not be verified. Reopen StockSync and try check updates again"),
               {kind.verify});
}

void state::verify_film_files() { verify_kind(film_manager_.get(), kFilms); }
void state::verify_print_files() { verify_kind(print_manager_.get(), kPrints); }
void state::verify_camera_files() { verify_kind(camera_manager_.get(), kCameras); }

}  // namespace lumidrex::platform::fetcher
