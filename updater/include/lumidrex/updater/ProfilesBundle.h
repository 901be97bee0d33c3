#pragma once
// Profiles bundles: one zip archive whose tree mirrors the user container folder, downloaded
// over HTTPS with a bearer token and merged into the container.
//
// A download goes to a private folder of its own (mkdtemp, mode 0700) in the temporary folder;
// an extraction to another such folder that is removed on every path. The process holds a lock
// on each of its folders while it uses them, so that a folder left by a process that was killed
// can be told from one in use (remove_stale_bundle_folders). Archive entries that
// would land outside the extraction folder (absolute names, ".." components, links; "\"
// counts as a separator) are refused and logged; a file entry whose folder has no entry of its
// own gets its folders made; an entry that cannot be read whole fails the extraction. An
// archive whose entries pass the limits below (by the sizes its directory states, checked
// before anything is written) is refused whole, and so is an entry holding more than stated.
// Files are copied in chunks, never held in memory whole.

#include <QFuture>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "lumidrex/core/Error.h"

namespace lumidrex::common::profile {

inline constexpr const char* kBundleFileName = "raw_profiles.kzqbundle";

// Percentage from 0 to 100; may be empty.
using BundleProgress = std::function<void(float)>;

// Bounds of a bundle: a full profile set is a few hundred files of some megabytes each, stored
// with little compression.
struct BundleLimits {
  std::uint64_t max_entries = 20000;
  std::uint64_t max_total_size = std::uint64_t{2} << 30;  // bytes of all entries, uncompressed
  // An entry larger than ratio_floor bytes may expand to less than max_ratio times its
  // compressed size.
  std::uint64_t max_ratio = 100;
  std::uint64_t ratio_floor = 64 * 1024;
};

struct BundleDownloadOptions {
  std::int64_t connect_timeout = 30;  // seconds
  // A transfer below low_speed_limit bytes per second for low_speed_time seconds fails.
  std::int64_t low_speed_limit = 1024;
  std::int64_t low_speed_time = 60;
  // Tests only: roots trusted in place of the system's.
  std::string ca_file;
  // A download that passes this many bytes (or announces more) fails.
  std::uint64_t max_size = BundleLimits{}.max_total_size;
};

// GET of url with "Authorization: Bearer <token>" (HTTPS only; the token is never logged),
// streamed into "raw_profiles.kzqbundle" in a new private folder of the temporary folder;
// the file's path. progress gets received / announced * 100 when the size is announced.
// 403 "403 forbidden"; 600 for any other status outside 2xx; 400 with libcurl's text when the
// transfer fails; 400 when the bundle passes options.max_size or when the folder or file
// cannot be made. A failure leaves nothing behind.
expected<std::string> download_bundle_file(const std::string& url, const std::string& token,
                                           const BundleProgress& progress, const BundleDownloadOptions& options = {});
// Removes a file that download_bundle_file made, with its private folder; other paths are left.
void remove_bundle_file(const std::string& path);

// Writes every entry of the archive below folder (made when missing), reporting i * 100 / n
// before entry i. 400 "Error opening archive: " + path when it is no readable zip archive; 400
// "Archive refused: ..." when its entries pass the limits (nothing is written then); 400 when
// an entry cannot be read whole or written.
Error open_archive(const std::string& archive, const std::string& folder, const BundleProgress& progress,
                   const BundleLimits& limits = {});
// The same over an archive held in memory.
Error open_archive_buffer(const void* data, std::size_t size, const std::string& folder,
                          const BundleProgress& progress, const BundleLimits& limits = {});

// Merges the tree below from into to: folders are made, regular files replace their namesakes
// (written beside and renamed into place), nothing else in to is touched. The first failure
// ends it with 400 "<path below from>: <reason>"; what was merged so far stays.
expected<void> copy_directory_tree(const std::string& from, const std::string& to);

// Removes from the temporary folder the download and extraction folders that a process killed
// during a bundle update left behind: folders named "lumidrex-bundle-" or "lumidrex-extract-"
// and six letters or digits, owned by this user, that no process holds locked. Links are
// neither followed nor removed. Gives the number removed.
std::size_t remove_stale_bundle_folders();

class ProfilesBundle {
 public:
  // Extracts the archive into a new private folder and merges it into destination, on the
  // calling thread; the future is settled when this returns. Rejects with open_archive's Error,
  // or 400 "Can't create archive temporary folder" or, when the merge fails,
  // "Can't copy directory: <from> -> <to>: <path below from>: <reason>".
  static QFuture<void> extract(const std::string& archive, const std::string& destination,
                               const BundleProgress& progress, const BundleLimits& limits = {});
};

}  // namespace lumidrex::common::profile
