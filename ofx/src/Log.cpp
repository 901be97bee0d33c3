/*
 * Appends time-stamped, indented lines to a log file. The print, warning and error calls all pass
 * through write, which formats the text, takes the shared lock, opens the file if needed and
 * writes one line.
 */
#include "lumidrex/ofx/support/Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "lumidrex/core/Log.h"
#include "lumidrex/core/Paths.h"
#include "lumidrex/core/Text.h"

namespace OFX::Log {
namespace {

struct LogFile {
  std::mutex mutex;
  int fd = -1;
  int level = 0;
};

// Built on first use, so logging also works while other static objects are being constructed.
LogFile& log_file() {
  static LogFile log;
  return log;
}

std::string local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d.%X", &parts);
  return std::string(text, n);
}

void write(const char* level, const char* format, va_list args) {
  // Line breaks are escaped so that one message stays on one line of the file.
  const std::string text = lumidrex::escape_line_breaks(lumidrex::format_text(format, args));
  auto& log = log_file();
  std::lock_guard lock(log.mutex);
  // Opened by the first message. After a failure the descriptor stays negative, so that message is
  // dropped and the next one tries again.
  if (log.fd < 0) log.fd = lumidrex::open_log_file(getFileName());
  if (log.fd < 0) return;
  const std::string line = "[" + local_time() + "] " + level +
                           std::string(4 * static_cast<std::size_t>(log.level), ' ') + text + "\n";
  lumidrex::write_log_line(log.fd, line);
}

}  // namespace

const std::string& getFileName() {
  // Worked out once, so changing the variable after the first call has no effect.
  static const std::string path = [] {
    const auto configured = lumidrex::get_env("OFX_PLUGIN_LOGFILE");
    return configured.empty() ? (lumidrex::temp_dir() / "ofxTestLog.txt").string() : configured;
  }();
  return path;
}

void print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write("INFO: ", format, args);
  va_end(args);
}

void warning(bool condition, const char* format, ...) {
  if (!condition) return;
  va_list args;
  va_start(args, format);
  write("WARNING : ", format, args);
  va_end(args);
}

void error(bool condition, const char* format, ...) {
  if (!condition) return;
  va_list args;
  va_start(args, format);
  write("ERROR : ", format, args);
  va_end(args);
}

void indent() {
  std::lock_guard lock(log_file().mutex);
  ++log_file().level;
}

void outdent() {
  std::lock_guard lock(log_file().mutex);
  // Stops at zero, since write turns the level into an unsigned length.
  if (log_file().level > 0) --log_file().level;
}

}  // namespace OFX::Log
