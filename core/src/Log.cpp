#include "lumidrex/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Paths.h"
#include "lumidrex/core/Text.h"
#include "lumidrex/core/Time.h"

namespace lumidrex {
namespace {

std::string init_log_path() {
  const auto configured = get_env("LUMIDREX_LOGFILE");
  if (!configured.empty()) return configured;
  return (temp_dir() / "LumidrexPluginLog.txt").string();
}

struct LogFile {
  std::mutex mutex;
  int fd = -1;
};

LogFile& log_file() {
  static LogFile file;
  return file;
}

// Fix the path during static initialisation, before the program's first statement.
[[maybe_unused]] const std::string& g_fixed_path = log_path();

}  // namespace

// O_NOFOLLOW: a link planted at the path cannot redirect the log. O_NONBLOCK: a FIFO at the
// path cannot hold the caller. Only a regular file of this user is taken.
int open_log_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

namespace {

int open_log() {
  auto& file = log_file();
  std::lock_guard lock(file.mutex);
  if (file.fd < 0) file.fd = open_log_file(log_path());
  return file.fd;
}

void write_line(const char* level, const char* format, va_list args) {
  const int fd = open_log();
  if (fd < 0) return;

  std::string line = "[" + time_to_text(current_utc_time()) + "] " + level +
                     escape_line_breaks(format_text(format, args));
  line.push_back('\n');
  write_log_line(fd, line);
}

}  // namespace

bool write_log_line(int fd, std::string_view line) { return write_all(fd, line); }

const std::string& log_path() {
  static const std::string path = init_log_path();
  return path;
}

bool log_stream() { return open_log() >= 0; }

void log_info(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_line("INFO: ", format, args);
  va_end(args);
}

void log_error(bool enabled, const char* format, ...) {
  if (!enabled) return;
  va_list args;
  va_start(args, format);
  write_line("ERROR : ", format, args);
  va_end(args);
}

}  // namespace lumidrex
