/*
 * Writes text to a new, uniquely named file and ties that file's life to the object. path_ is the
 * only state: it is set as soon as the file exists and is empty otherwise, which lets create, its
 * failure paths and the destructor share remove.
 */
#include "StateFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "lumidrex/core/UserHolder.h"

namespace lumidrex::ofx::impl {
namespace {

constexpr char suffix[] = ".lxpreset";

Error file_error(const char* what, const std::string& path, int error) {
  return Error(ErrorCode::failure, format_error("The state file %s could not be %s: %s", path.c_str(), what,
                                                std::strerror(error)));
}

}  // namespace

StateFile::~StateFile() { remove(); }

void StateFile::remove() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

Error StateFile::create(const std::filesystem::path& folder, const std::string& container_id, std::string_view text) {
  // Calling create again deletes the earlier file first.
  remove();
  if (const Error refused = platform::check_container_id(container_id)) return refused;
  std::string name =
      (folder / (container_id + "_" + std::to_string(std::time(nullptr)) + "_XXXXXX" + suffix)).string();
  // The suffix length, 9 without the terminating NUL, tells mkstemps where the six X's end, which
  // it replaces in name.
  const int fd = ::mkstemps(name.data(), static_cast<int>(sizeof(suffix) - 1));
  if (fd < 0) return file_error("created", name, errno);
  path_ = name;

  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, p, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // Saved first, as close and unlink may change errno; a write of 0 bytes counts as EIO, so
      // the loop cannot spin.
      const int error = written < 0 ? errno : EIO;
      ::close(fd);
      remove();
      return file_error("written", name, error);
    }
    p += written;
    left -= static_cast<std::size_t>(written);
  }
  // close can still report a write that failed late.
  if (::close(fd) != 0) {
    const int error = errno;
    remove();
    return file_error("written", name, error);
  }
  return ok();
}

}  // namespace lumidrex::ofx::impl
