/*
 * Checks, creates, reads and replaces files through POSIX calls and reports failures as Error or
 * expected values. The atomic writers fill a hidden temporary beside the target, then sync and
 * close it before it takes the target's name, by rename to replace or by link to create only.
 * Readers therefore find the old file or the whole new one. Each such write first sweeps leftover
 * temporaries of the same target. In the writers errno carries the cause, so it is saved or turned
 * into a message before cleanup.
 */
#include "lumidrex/core/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <system_error>

namespace lumidrex {

std::string remove_extension(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return path;
  const auto separator = path.find_last_of("/\\");
  // The last dot belongs to a folder here: in "dir.v1/file" the dot is at 3 and the separator at
  // 6, so the path is returned whole.
  if (separator != std::string::npos && separator > dot) return path;
  return path.substr(0, dot);
}

std::string last_path_component(const std::string& text, char separator) {
  const auto pos = text.rfind(separator);
  return pos == std::string::npos ? text : text.substr(pos + 1);
}

std::string file_name_of(const std::string& path) {
  const auto pos = path.find_last_of("/\\");
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

Error check_file_access(const std::string& path, int mode) {
  // F_OK is zero, so a mode with neither bit 4 nor bit 2 tests existence alone.
  int how = F_OK;
  if (mode & 4) how |= R_OK;
  if (mode & 2) how |= W_OK;
  if (::access(path.c_str(), how) == 0) return ok();
  return Error(ErrorCode::no_access,
               format_error("File %s could not be found or has no certain permissions", path.c_str()));
}

Error make_directories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return Error(ErrorCode::failure, ec.message());
  // Catches a path that exists but is not a folder; ec is empty in that case, hence the fixed
  // text.
  if (!std::filesystem::is_directory(path, ec)) {
    return Error(ErrorCode::failure, ec ? ec.message() : std::string("not a directory"));
  }
  return ok();
}

Error make_private_directory(const std::string& path) {
  const auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    if (auto e = make_directories(parent.string())) return e;
  }
  // The folder is born with mode 0700, so it is never open to others in between. EEXIST is no
  // failure yet: the checks below decide whether the existing entry will do.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return Error(ErrorCode::failure, std::strerror(errno));
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Error(ErrorCode::failure, std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return Error(ErrorCode::failure, "not a directory");
  if (st.st_uid != ::geteuid()) return Error(ErrorCode::failure, "owned by another user");
  // Strips the group and other bits and keeps the rest: 0755 & 07700 gives 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), st.st_mode & 07700) != 0) {
    return Error(ErrorCode::failure, std::strerror(errno));
  }
  return ok();
}

namespace {
// Shared by random_suffix and is_temporary_of; if the two disagreed on the length, stale
// temporaries would no longer be recognised.
constexpr std::size_t kSuffixLength = 12;

std::string random_suffix() {
  // One generator per thread, so no lock is needed.
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char digits[] = "0123456789abcdef";
  std::string s(kSuffixLength, '0');
  for (auto& c : s) c = digits[generator() & 15];
  return s;
}

// Reads errno, so call it straight after the failing call, before a close or unlink can overwrite
// the value.
Error system_failure(ErrorCode code, const char* what, const std::filesystem::path& path) {
  return Error(code, format_error("%s %s: %s", what, path.c_str(), std::strerror(errno)));
}

// Also covers the moment in write_temporary between creating the file and locking it, when a live
// temporary holds no lock yet.
constexpr std::time_t kStaleAfterSeconds = 60;

// Length, prefix and hex digits must all match, so that other files are not deleted. For target
// "a.json" the prefix ".a.json.tmp-" has 12 characters, and a matching name has exactly 24.
bool is_temporary_of(const std::string& name, const std::string& prefix) {
  return name.size() == prefix.size() + kSuffixLength && name.compare(0, prefix.size(), prefix) == 0 &&
         name.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

// Removes the temporaries of earlier writes of the target whose writer died: a live writer
// holds a lock on its temporary, and a temporary is written within moments of its making.
void remove_stale_temporaries(const std::filesystem::path& folder, const std::string& prefix) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    if (!is_temporary_of(name, prefix)) continue;
    // A symbolic link makes the open fail and a FIFO does not block it; what else is not a regular
    // file is dropped by the S_ISREG test below.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // The lock is tried last, so only old regular files of this user are ever locked. LOCK_NB
    // makes it fail at once when a live writer holds the lock; closing fd releases it again.
    const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                       st.st_mtime + kStaleAfterSeconds < std::time(nullptr) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale) ::unlink(it->path().c_str());
    ::close(fd);
  }
}
}  // namespace

// Returns true only when all bytes are written. On false, errno still holds the cause and part of
// the data may already be in the file.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than offered: if it takes 4 of 10, the loop goes on with the
    // remaining 6.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {
// Makes a new temporary file beside target, lets fill write it (true on success, errno set on
// failure) and syncs it; its path, or the failure, which names the target: the temporary is the
// writer's own business.
template <class Fill>
expected<std::filesystem::path> write_temporary(const std::filesystem::path& target, unsigned mode, Fill&& fill) {
  // A bare file name has no parent path, so the current folder stands in. The temporary must share
  // the target's folder because rename and link do not cross file systems.
  const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  const std::string prefix = "." + target.filename().string() + ".tmp-";
  remove_stale_temporaries(folder, prefix);
  const auto temp = folder / (prefix + random_suffix());
  // O_EXCL makes an existing name an error, so the file written here is always a new one.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return unexpected(system_failure(ErrorCode::invalid_data, "Cannot write", target));
  ::flock(fd, LOCK_EX);  // held until the close: tells other writers this temporary is alive
  ::fchmod(fd, mode);
  // The sync comes before the rename or link, so that after a crash the target's name does not
  // stand for data that never reached the disk.
  if (!fill(fd) || ::fsync(fd) != 0) {
    auto error = system_failure(ErrorCode::invalid_data, "Cannot write", target);
    ::close(fd);
    ::unlink(temp.c_str());
    return unexpected(error);
  }
  // close can still report a failed write. The descriptor is not closed a second time, as its
  // number may already be in use by another thread.
  if (::close(fd) != 0) {
    auto error = system_failure(ErrorCode::invalid_data, "Cannot write", target);
    ::unlink(temp.c_str());
    return unexpected(error);
  }
  return temp;
}

expected<std::filesystem::path> write_temporary(const std::filesystem::path& target, std::string_view data,
                                                unsigned mode) {
  return write_temporary(target, mode, [&](int fd) { return write_all(fd, data); });
}

// Takes over the temporary: it either becomes the target, replacing an existing file in one step,
// or is deleted.
Error rename_into_place(const std::filesystem::path& temp, const std::filesystem::path& target) {
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    auto error = system_failure(ErrorCode::invalid_data, "Cannot rename into", target);
    ::unlink(temp.c_str());
    return error;
  }
  return ok();
}
}  // namespace

Error write_file_atomically(const std::filesystem::path& target, std::string_view data, unsigned mode) {
  const auto temp = write_temporary(target, data, mode);
  if (!temp) return temp.error();
  return rename_into_place(*temp, target);
}

Error copy_file_atomically(const std::filesystem::path& source, const std::filesystem::path& target, unsigned mode) {
  // A link as the last path component is refused, and a FIFO does not hold up the open.
  const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (in >= 0) ::close(in);
    return Error(ErrorCode::not_found, format_error("Cannot read %s", source.c_str()));
  }
  // Tells a failed read of the source from a failed write, since the error from write_temporary
  // names the target in both cases.
  bool read_failed = false;
  const auto temp = write_temporary(target, mode, [&](int out) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n == 0) return true;
      if (n < 0) {
        if (errno == EINTR) continue;
        read_failed = true;
        return false;
      }
      if (!write_all(out, std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
    }
  });
  ::close(in);
  if (!temp) {
    if (read_failed) return Error(ErrorCode::not_found, format_error("Cannot read %s", source.c_str()));
    return temp.error();
  }
  return rename_into_place(*temp, target);
}

// Gives true when this call created the target and false when it already existed, whose content
// then stays untouched. link is used because, unlike rename, it fails with EEXIST instead of
// replacing the file.
expected<bool> create_file_exclusively(const std::filesystem::path& target, std::string_view data, unsigned mode) {
  const auto temp = write_temporary(target, data, mode);
  if (!temp) return unexpected(temp.error());
  const int linked = ::link(temp->c_str(), target.c_str());
  // Saved because the unlink below may change errno; it is put back before system_failure reads
  // it.
  const int link_errno = errno;
  ::unlink(temp->c_str());
  if (linked == 0) return true;
  if (link_errno == EEXIST) return false;
  errno = link_errno;
  return unexpected(system_failure(ErrorCode::invalid_data, "Cannot create", target));
}

expected<std::string> read_file(const std::filesystem::path& path, std::uint64_t max_size) {
  // O_NONBLOCK: opening a FIFO does not wait for a writer; only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return unexpected(Error(ErrorCode::not_found, format_error("Cannot open %s", path.c_str())));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return unexpected(Error(ErrorCode::not_found, format_error("Cannot read %s: not a regular file", path.c_str())));
  }
  const auto too_large = [&] {
    ::close(fd);
    return unexpected(Error(ErrorCode::invalid_data,
                            format_error("Cannot read %s: larger than %llu bytes", path.c_str(),
                                         static_cast<unsigned long long>(max_size))));
  };
  // Tested before the reserve, so an oversized file costs no memory. A file of exactly max_size
  // bytes is accepted.
  if (static_cast<std::uint64_t>(st.st_size) > max_size) return too_large();
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return unexpected(Error(ErrorCode::not_found, format_error("Cannot read %s", path.c_str())));
    }
    if (n == 0) break;
    // st_size is only a snapshot, so the limit is applied again to the bytes really read.
    if (data.size() + static_cast<std::size_t>(n) > max_size) return too_large();  // grew while read
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

namespace utf8 {

ofstream::ofstream(const std::string& path, std::ios_base::openmode mode, int share) { open(path, mode, share); }

// The share argument is accepted but has no effect here.
void ofstream::open(const std::string& path, std::ios_base::openmode mode, int /*share*/) {
  std::ofstream::open(std::filesystem::path(path), mode | std::ios_base::out);
  if (is_open()) clear();
}

ifstream::ifstream(const std::string& path, std::ios_base::openmode mode, int share) { open(path, mode, share); }

void ifstream::open(const std::string& path, std::ios_base::openmode mode, int /*share*/) {
  std::ifstream::open(std::filesystem::path(path), mode | std::ios_base::in);
  if (is_open()) clear();
}

}  // namespace utf8
}  // namespace lumidrex
