#include "PrivateFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "lumidrex/core/Paths.h"
#include "lumidrex/updater/ProfilesBundle.h"

namespace lumidrex::common::profile {
namespace impl {
namespace {

constexpr std::size_t kRandomLength = 6;  // the XXXXXX of mkdtemp

// The open folders that hold this process's locks, by path.
std::mutex& locks_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, int>& locks() {
  static std::map<std::string, int> held;
  return held;
}

int open_folder(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
}

// True when fd is still the folder at path.
bool is_at(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

expected<std::filesystem::path> make_private_folder(const char* prefix) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = (temp_dir() / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(name.data())) {
      return unexpected(
          Error(ErrorCode::failure, format_error("Can't create %s: %s", name.c_str(), std::strerror(errno))));
    }
    const int fd = open_folder(name);
    if (fd < 0) {
      const int error = errno;
      ::rmdir(name.c_str());
      if (error == ENOENT) continue;
      return unexpected(
          Error(ErrorCode::failure, format_error("Can't open %s: %s", name.c_str(), std::strerror(error))));
    }
    // Another process's clean-up that came between the making and the lock holds the folder or
    // has removed it: it is not ours any more.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !is_at(fd, name)) {
      ::close(fd);
      continue;
    }
    std::lock_guard lock(locks_mutex());
    locks()[name] = fd;
    return std::filesystem::path(name);
  }
  return unexpected(Error(ErrorCode::failure, format_error("Can't create a %sXXXXXX folder", prefix)));
}

void remove_private_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::lock_guard lock(locks_mutex());
  const auto held = locks().find(folder.string());
  if (held == locks().end()) return;
  ::close(held->second);
  locks().erase(held);
}

bool is_private_folder_name(const std::string& name) {
  for (const std::string prefix : {kDownloadFolderPrefix, kExtractFolderPrefix}) {
    if (name.size() != prefix.size() + kRandomLength || !name.starts_with(prefix)) continue;
    const auto random = std::string_view(name).substr(prefix.size());
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  }
  return false;
}

FolderGuard::~FolderGuard() {
  if (!folder_.empty()) remove_private_folder(folder_);
}

}  // namespace impl

std::size_t remove_stale_bundle_folders() {
  namespace fs = std::filesystem;
  std::size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(temp_dir(), ec), end; !ec && it != end; it.increment(ec)) {
    if (!impl::is_private_folder_name(it->path().filename().string())) continue;
    // A link or anything but a folder fails to open; a folder in use is locked by its process.
    const int fd = impl::open_folder(it->path().string());
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code e;
      if (fs::remove_all(it->path(), e) > 0 && !e) ++removed;
    }
    ::close(fd);
  }
  return removed;
}

}  // namespace lumidrex::common::profile
