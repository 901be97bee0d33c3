/*
 * Fetches the profile bundle over HTTPS into a folder made for that one download and returns the
 * path of the file. download_bundle_file holds the folder through a guard until both the transfer
 * and the close have succeeded; from then on the caller owns it and gives it back through
 * remove_bundle_file. Two curl callbacks work on state that transfer points them to: one writes
 * the body against a byte budget, the other turns byte counts into a percentage.
 */
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "PrivateFolder.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Paths.h"
#include "lumidrex/updater/Https.h"
#include "lumidrex/updater/ProfilesBundle.h"

namespace lumidrex::common::profile {
namespace {

// The bundle file being written and the bytes it may take.
struct Sink {
  std::FILE* file = nullptr;
  std::uint64_t left = 0;
  // Tells a refused chunk from a failed disk write, which curl reports with the same error code.
  bool too_large = false;
};

// With left at 10, a chunk of 8 is written and leaves 2; a following chunk of 3 is refused whole,
// so the file does not pass the limit and left cannot wrap below zero.
std::size_t write_bundle_data(char* data, std::size_t size, std::size_t count, void* target) {
  auto& sink = *static_cast<Sink*>(target);
  if (size * count > sink.left) {
    sink.too_large = true;
    return 0;  // the short count ends the transfer
  }
  const auto written = std::fwrite(data, size, count, sink.file) * size;
  sink.left -= written;
  return written;
}

// The total is 0 while the length is unknown, so the test also prevents a division by zero. 50 of
// 200 bytes reports 25. A nonzero return would abort the transfer.
int report_progress(void* target, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  const auto& progress = *static_cast<const BundleProgress*>(target);
  if (total > 0 && progress)
    progress(static_cast<float>(static_cast<double>(now) / static_cast<double>(total) * 100.0));
  return 0;
}

// The transfer into an open file; its outcome.
Error transfer(const std::string& url, const std::string& token, const BundleProgress& progress,
               const BundleDownloadOptions& options, std::FILE* file) {
  const auto handle = network::make_curl_handle();
  if (!handle) return Error(ErrorCode::failure, "Failed to initialize CURL");
  CURL* h = handle.get();
  network::HttpsOptions https;
  https.timeout = 0;  // a bundle may take long; a stalled transfer ends by the speed limit
  https.ca_file = options.ca_file;
  https.connect_timeout = options.connect_timeout;
  https.low_speed_limit = options.low_speed_limit;
  https.low_speed_time = options.low_speed_time;
  if (auto e = network::set_https_options(h, https)) return e;
  CURLcode code = CURLE_OK;
  // The first failure stays in code and skips the later options and the request itself.
  // curl_easy_setopt is variadic, so each value must already have the type curl reads, hence 0L
  // and the casts.
  const auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(h, option, value);
  };
  Sink sink{file, options.max_size};
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_WRITEFUNCTION, &write_bundle_data);
  set(CURLOPT_WRITEDATA, &sink);
  // An announced length above the limit fails before the body.
  set(CURLOPT_MAXFILESIZE_LARGE,
      static_cast<curl_off_t>(std::min<std::uint64_t>(options.max_size, std::numeric_limits<curl_off_t>::max())));
  set(CURLOPT_XFERINFOFUNCTION, &report_progress);
  set(CURLOPT_XFERINFODATA, &progress);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BEARER));
  set(CURLOPT_XOAUTH2_BEARER, token.c_str());
  if (code == CURLE_OK) code = curl_easy_perform(h);
  // Tested before the general code, so that a refused chunk is reported with the limit and not as
  // a plain write error.
  if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    return Error(ErrorCode::failure,
                 format_error("Bundle %s is larger than %llu bytes", network::address_for_log(url).c_str(),
                              static_cast<unsigned long long>(options.max_size)));
  }
  if (code != CURLE_OK) return Error(ErrorCode::failure, curl_easy_strerror(code));
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status == 403) return Error(ErrorCode::forbidden, "403 forbidden");
  if (status < 200 || status > 299) {
    return Error(ErrorCode::http_error, format_error("Bundle %s could not be retrieved: HTTP status %ld",
                                                     network::address_for_log(url).c_str(), status));
  }
  return ok();
}

}  // namespace

expected<std::string> download_bundle_file(const std::string& url, const std::string& token,
                                           const BundleProgress& progress, const BundleDownloadOptions& options) {
  auto folder = impl::make_private_folder(impl::kDownloadFolderPrefix);
  if (!folder) return unexpected(folder.error());
  impl::FolderGuard guard(*folder);
  const auto path = (*folder / kBundleFileName).string();
  // O_EXCL fails on an existing name, O_NOFOLLOW refuses a symbolic link, and 0600 keeps the file
  // to its owner.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!file) {
    // A failed fdopen leaves the descriptor open; after a successful one, fclose closes it.
    if (fd >= 0) ::close(fd);
    return unexpected(Error(ErrorCode::failure, "Failed to open file for writing: " + path));
  }
  log_info(" *** Bundle download: %s", network::address_for_log(url).c_str());
  auto error = transfer(url, token, progress, options, file);
  // Buffered bytes may reach the disk only now, so a full disk can show up here. The close runs
  // whatever the transfer gave, and an earlier error is kept.
  if (std::fclose(file) != 0 && !error) error = Error(ErrorCode::failure, "Failed to write file: " + path);
  if (error) return unexpected(error);
  guard.release();
  return path;
}

void remove_bundle_file(const std::string& path) {
  const std::filesystem::path file(path);
  const auto folder = file.parent_path();
  // Deletes nothing unless the path is the bundle name inside a prefixed folder directly under the
  // temporary directory. Adding "x" and taking the parent drops a trailing slash: "/tmp/" becomes
  // "/tmp/x" and then "/tmp".
  if (file.filename() != kBundleFileName || folder.parent_path() != (temp_dir() / "x").parent_path() ||
      !folder.filename().string().starts_with(impl::kDownloadFolderPrefix)) {
    return;
  }
  impl::FolderGuard remove(folder);
}

}  // namespace lumidrex::common::profile
