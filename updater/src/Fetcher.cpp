/*
 * Downloads a list of profile files one after another on a detached thread and reports through a
 * DeferredFetcher. fetch adds up the totals, registers the job and starts run_job; finish_job then
 * removes the job and raises completion, even when the thread could not start. Each file is
 * written under a temporary name beside its target and renamed once complete, so a failed download
 * leaves the existing file alone. A failing file raises an error and the loop goes on with the
 * next. The mutex guards the set of running jobs and the CA file path.
 */
#include "lumidrex/updater/Fetcher.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>

#include "lumidrex/catalogue/ProfilePath.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/updater/Https.h"

namespace lumidrex::network {
namespace {

struct ShareDeleter {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};

// The file being written, the job it belongs to and the size the server announced for it
// (0: none).
struct Transfer {
  std::FILE* file = nullptr;
  // Not owned; the job's thread holds a shared pointer to it throughout the transfer.
  DeferredFetcher* job = nullptr;
  std::uint64_t announced = 0;
  std::uint64_t received = 0;
  bool too_large = false;

  std::uint64_t limit() const { return announced > 0 ? announced : kMaxUnannouncedProfileSize; }
};

// With 100 bytes announced and 90 received, a chunk of 10 is written and one of 11 is refused
// whole. received therefore stays within the limit, and the subtraction cannot wrap.
std::size_t write_profile_data(char* data, std::size_t size, std::size_t count, void* target) {
  auto& t = *static_cast<Transfer*>(target);
  // A file that grows past its announced size (past the largest profile file when none was
  // announced) is no longer the profile that was listed: the short count ends the transfer.
  if (size * count > t.limit() - t.received) {
    t.too_large = true;
    return 0;
  }
  const auto written = std::fwrite(data, size, count, t.file) * size;
  t.received += written;
  // Counts for the whole job, not for one file, and the bytes of a file that fails later stay
  // included.
  t.job->bytes_done += written;
  t.job->raise_progress(t.job->total_bytes, t.job->bytes_done, t.job->total_files, t.job->files_done);
  return written;
}

// Creates folder unless it can be read and written already.
Error ensure_folder(const std::string& folder) {
  // Mode 6 asks for reading and writing. The check returns an Error when access is refused, hence
  // the negation.
  if (!check_file_access(folder, 6)) return ok();
  return make_directories(folder);
}

// open_temporary builds names with this mark and remove_stale_downloads recognises them by it, so
// the two must change together.
constexpr std::string_view kPartialMark = ".part-";
constexpr std::size_t kPartialSuffix = 6;  // the XXXXXX of mkostemp

// A new file beside path, named after it, open for writing; its name goes to temp.
std::FILE* open_temporary(const std::filesystem::path& path, std::string& temp) {
  // For "a.mlut" this gives ".a.mlut.part-XXXXXX", in which mkostemp replaces the X's in place.
  // Staying in the target's folder keeps the later rename within one file system.
  temp = (path.parent_path() / ("." + path.filename().string() + std::string(kPartialMark) + "XXXXXX")).string();
  // mkostemp creates the file with mode 0600; the fchmod below opens it to other readers, and the
  // rename keeps that mode.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  ::fchmod(fd, 0644);
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(temp.c_str());
  }
  return file;
}

}  // namespace

// Expects an address that is not encoded yet: "%" is itself escaped, so "%20" would become
// "%2520". "a b" becomes "a+b", and a literal "+" becomes "%2b".
std::string url_encode(const std::string& url) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (const char byte : url) {
    // A plain char may be negative, which isalnum does not accept and which would spoil the digit
    // lookup below.
    const auto c = static_cast<unsigned char>(byte);
    if (std::isalnum(c) && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else if (std::string_view("!&'()*-./:=?_~").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high half of the byte comes first: 0xe9 is written as "%e9".
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

std::size_t remove_stale_downloads(const std::string& folder, std::chrono::seconds age) {
  namespace fs = std::filesystem;
  std::size_t removed = 0;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  // An error on the folder itself ends the walk, and a folder that does not exist gives 0.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    // The last mark counts, so a profile whose own name contains the mark is still recognised.
    const auto mark = name.rfind(kPartialMark);
    // ".a.mlut.part-Ab12Cd" has its mark at 7, and 7 + 6 + 6 is its length of 19, so it passes; a
    // longer or shorter ending does not.
    if (name.empty() || name[0] != '.' || mark == std::string::npos ||
        name.size() != mark + kPartialMark.size() + kPartialSuffix) {
      continue;
    }
    // A separate code for each entry, so that one file that cannot be examined is skipped without
    // ending the walk.
    std::error_code e;
    if (!it->is_regular_file(e) || e) continue;
    const auto changed = fs::last_write_time(it->path(), e);
    // A file changed within the given age may belong to a download that is still running, so it is
    // left alone.
    if (e || now - changed < age) continue;
    if (fs::remove(it->path(), e) && !e) ++removed;
  }
  return removed;
}

Fetcher::Fetcher(std::shared_ptr<platform::User> user, std::uint64_t timeout)
    : user_(std::move(user)), timeout_(timeout) {}

Fetcher::Pointer Fetcher::make(std::shared_ptr<platform::User> user, std::uint64_t timeout) {
  return Pointer(new Fetcher(std::move(user), timeout));
}

Fetcher::Pointer Fetcher::make(const std::string& container_id, const std::string& root_path, std::uint64_t timeout) {
  auto user = platform::User::create(container_id, root_path, 0);
  // A container that cannot be opened gives a Fetcher without a user; run_job reports that for a
  // list with entries.
  return make(user ? std::move(*user) : nullptr, timeout);
}

std::size_t Fetcher::running_jobs() const {
  std::lock_guard lock(mutex_);
  return running_.size();
}

void Fetcher::set_test_ca_file(const std::string& path) {
  std::lock_guard lock(mutex_);
  ca_file_ = path;
}

std::shared_ptr<DeferredFetcher> Fetcher::fetch(List list, FolderFunction folder, FileFunction file,
                                                const Attach& attach) {
  std::uint64_t total_bytes = 0;
  std::uint64_t total_files = 0;
  if (list) {
    // A file with no announced size adds 0 here, yet its bytes count as they arrive, so bytes_done
    // can pass the total.
    for (const auto& p : *list) total_bytes += p.file_size;
    total_files = list->size();
  }
  auto job = std::make_shared<DeferredFetcher>(job_counter_.fetch_add(1), total_bytes, total_files);
  // Handlers are attached before the thread starts, so they cannot miss an early event.
  if (attach) attach(*job);
  std::string ca_file;
  {
    std::lock_guard lock(mutex_);
    running_.insert(job);
    // Each job works with its own copy, so a later change of the path affects later jobs alone.
    ca_file = ca_file_;
  }
  // Keeps the Fetcher alive until the detached thread is done with it.
  auto self = shared_from_this();
  try {
    std::thread([self, job, list = std::move(list), folder = std::move(folder), file = std::move(file), ca_file] {
      self->run_job(job, list, folder, file, ca_file);
      self->finish_job(job);
    }).detach();
  } catch (const std::system_error& e) {
    job->raise_error(Error(ErrorCode::failure, e.what()));
    finish_job(job);
  }
  return job;
}

void Fetcher::finish_job(const std::shared_ptr<DeferredFetcher>& job) {
  {
    std::lock_guard lock(mutex_);
    // Removed before completion is raised, so a handler that asks for running_jobs no longer
    // counts this job. The lock is released first, which lets a handler call back into the Fetcher
    // without a deadlock.
    running_.erase(job);
  }
  job->raise_complete();
}

void Fetcher::run_job(const std::shared_ptr<DeferredFetcher>& job, const List& list, const FolderFunction& folder_of,
                      const FileFunction& file_of, const std::string& ca_file) {
  // These early returns lead to finish_job as well, so completion follows the error. An empty list
  // completes without one.
  if (!list) return job->raise_error(Error(ErrorCode::failure, format_error("Null pointer")));
  if (list->empty()) return;
  if (!user_) return job->raise_error(Error(ErrorCode::failure, format_error("The user container is not open")));

  // Declared before the easy handle and so destroyed after it: curl does not release a share that
  // a handle still uses.
  const std::unique_ptr<CURLSH, ShareDeleter> share(curl_share_init());
  const auto handle = make_curl_handle();
  if (!share || !handle) return job->raise_error(Error(ErrorCode::failure, "Failed to initialize CURL"));
  curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  CURL* h = handle.get();
  HttpsOptions options;
  options.timeout = static_cast<std::int64_t>(timeout_);
  options.ca_file = ca_file;
  options.reuse_connections = true;
  if (auto e = set_https_options(h, options)) return job->raise_error(e);
  curl_easy_setopt(h, CURLOPT_SHARE, share.get());
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &write_profile_data);

  for (const auto& entry : *list) {
    // A copy, because the list is const and local_path is filled in at the end.
    ProfileInfoProtocol profile = entry;
    const auto folder = folder_of();
    const auto relative = file_of(profile.id);
    const auto url = url_encode(profile.url);
    if (auto e = ensure_folder(folder)) {
      job->raise_error(e);
      continue;
    }
    const auto path = platform::profile_file_path(user_->get_container_dir(), relative);
    if (!path) {
      job->raise_error(path.error());
      continue;
    }
    const std::filesystem::path target(*path);
    // The relative path may lead to another folder than folder_of gave, so the target's own parent
    // is checked too.
    if (auto e = ensure_folder(target.parent_path().string())) {
      job->raise_error(e);
      continue;
    }
    std::string temp;
    Transfer transfer{open_temporary(target, temp), job.get(), profile.file_size};
    if (!transfer.file) {
      job->raise_error(Error(ErrorCode::not_found, format_error("File %s could not be opened... ", path->c_str())));
      continue;
    }

    // Raised once the temporary file is open, so the errors above come without a started event.
    job->raise_started(profile);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    const CURLcode code = curl_easy_perform(h);
    // Tested first, since curl reports a refused chunk as a mere write error.
    if (transfer.too_large) {
      const auto limit = static_cast<unsigned long long>(transfer.limit());
      job->raise_error(Error(
          ErrorCode::failure,
          transfer.announced > 0
              ? format_error("Resource %s is larger than its announced %llu bytes", address_for_log(url).c_str(), limit)
              : format_error("Resource %s announced no size and is larger than the profile limit of %llu bytes",
                             address_for_log(url).c_str(), limit)));
    } else if (code != CURLE_OK) {
      job->raise_error(Error(ErrorCode::failure, curl_easy_strerror(code)));
    }
    // Closed after a failed transfer too. Buffered bytes may fail to be written here; that is
    // reported on its own if curl succeeded, as otherwise an error has been raised already.
    const bool closed = std::fclose(transfer.file) == 0;
    if (code == CURLE_OK && !closed) {
      job->raise_error(Error(ErrorCode::failure, format_error("File %s could not be written", temp.c_str())));
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // A transfer that broke off after the status line is no more a file than an error page.
    if (status != 200 || code != CURLE_OK || !closed) {
      ::unlink(temp.c_str());
      // A broken transfer raises two errors, its cause above and this one, while a 404 with an
      // intact body raises this one alone.
      job->raise_error(Error(ErrorCode::forbidden,
                             format_error("Resource %s could not be retrieved...", address_for_log(url).c_str())));
      continue;
    }
    // Replaces an existing file in one step, so a reader sees either the old profile or the new
    // one.
    if (::rename(temp.c_str(), path->c_str()) != 0) {
      ::unlink(temp.c_str());
      job->raise_error(Error(ErrorCode::not_found, format_error("File %s could not be replaced... ", path->c_str())));
      continue;
    }
    profile.local_path = relative;
    // Counted before the event, so its handlers see the new number. Failed files are not counted:
    // three files with one failure end at 2.
    ++job->files_done;
    job->raise_fetched(profile);
  }
}

}  // namespace lumidrex::network
