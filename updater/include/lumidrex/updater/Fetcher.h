#pragma once
// The profile file fetcher: downloads the files of a list of profiles into the user container.
// Every fetch is one job on a thread of its own that reports through its event record:
// started, progress after every block, fetched or error per file, complete once at the end.
//
// A file is written to a temporary name beside its final one and renamed into place only after
// the whole transfer succeeded with status 200, so a failed download never touches the file
// that is there already. A transfer that goes past the file size the server announced for the
// profile, or past kMaxUnannouncedProfileSize when it announced none, is stopped and fails like
// a broken transfer. Only HTTPS addresses are fetched; messages show an address without its query (which carries the
// request's signature).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "lumidrex/catalogue/XmpLutFile.h"
#include "lumidrex/catalogue/common/ProfileInfo.h"
#include "lumidrex/core/User.h"
#include "lumidrex/updater/Deferred.h"

namespace lumidrex::network {

// The most a profile announced with file_size 0 may take: the largest profile file the readers
// open. A film profile of three 64-level pictures (512 x 512, 16-bit RGB, Base64) holds some
// 6 MiB at most.
inline constexpr std::uint64_t kMaxUnannouncedProfileSize = platform::kMaxProfileFileSize;

// One profile of a job: the fields that every profile record begins with.
using ProfileInfoProtocol = common::profile::ProfileInfoBase;
using FetchRecord = Deferred<ProfileInfoProtocol const>;

// Event record of one job, with its counters (written by the job's thread only).
class DeferredFetcher : public FetchRecord {
 public:
  DeferredFetcher(std::int32_t job_id, std::uint64_t total_bytes, std::uint64_t total_files)
      : job_id(job_id), total_bytes(total_bytes), total_files(total_files) {}

  const std::int32_t job_id;        // number of the job within its fetcher, from 0
  const std::uint64_t total_bytes;  // sum of the announced file sizes
  const std::uint64_t total_files;
  std::atomic<std::uint64_t> files_done{0};  // files that arrived whole with status 200
  std::atomic<std::uint64_t> bytes_done{0};  // bytes received, failed files included
};

class Fetcher : public std::enable_shared_from_this<Fetcher> {
 public:
  using Pointer = std::shared_ptr<Fetcher>;
  using List = std::shared_ptr<const std::vector<ProfileInfoProtocol>>;
  // Absolute folder of the kind's profile files.
  using FolderFunction = std::function<std::string()>;
  // File name of a profile id relative to the container folder ("/LUTs/film/<N>.mlut").
  using FileFunction = std::function<std::string(const std::string& id)>;
  // Attaches the caller's callbacks to a job's record before the job's thread starts.
  using Attach = std::function<void(FetchRecord&)>;

  // Opens the user container (writable) on container_id and root_path. timeout: seconds for
  // the whole transfer of one file; 0 for none.
  static Pointer make(const std::string& container_id, const std::string& root_path, std::uint64_t timeout);
  // Works in the given container.
  static Pointer make(std::shared_ptr<platform::User> user, std::uint64_t timeout);

  // Starts a job over list (which may be null) and gives its record. attach runs on the calling
  // thread before the job's thread starts, so no event is lost or raced. The job's thread keeps
  // the record and the fetcher alive until it has raised complete.
  std::shared_ptr<DeferredFetcher> fetch(List list, FolderFunction folder, FileFunction file,
                                         const Attach& attach = {});

  std::shared_ptr<platform::User> get_user() const { return user_; }
  std::uint64_t get_timeout() const { return timeout_; }
  // Jobs started and not yet completed.
  std::size_t running_jobs() const;
  // Tests only: roots trusted in place of the system's, for jobs started afterwards.
  void set_test_ca_file(const std::string& path);

 private:
  Fetcher(std::shared_ptr<platform::User> user, std::uint64_t timeout);
  void run_job(const std::shared_ptr<DeferredFetcher>& job, const List& list, const FolderFunction& folder,
               const FileFunction& file, const std::string& ca_file);
  // Drops the job from the running set and raises complete.
  void finish_job(const std::shared_ptr<DeferredFetcher>& job);

  std::shared_ptr<platform::User> user_;
  std::uint64_t timeout_;
  std::set<std::shared_ptr<DeferredFetcher>> running_;
  std::atomic<std::int32_t> job_counter_{0};
  mutable std::mutex mutex_;
  std::string ca_file_;
};

// Removes the temporary files of downloads that ended without renaming them (a process that
// was ended meanwhile) from folder, once unchanged for age; a running download writes its file
// all the time. Gives the number removed.
std::size_t remove_stale_downloads(const std::string& folder, std::chrono::seconds age);

// Byte by byte: ASCII letters and digits and "!&'()*-./:=?_~" are kept, a space becomes "+",
// every other byte "%" and two lowercase hex digits; so a "%" already there becomes "%25".
std::string url_encode(const std::string& url);

}  // namespace lumidrex::network
