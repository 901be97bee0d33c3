#pragma once
// The shared log file. Each line: "[" UTC time "] " level text LF, written whole in one write;
// a line feed or carriage return inside the text is written as the two characters \n or \r.

#include <string>
#include <string_view>

namespace lumidrex {

// $LUMIDREX_LOGFILE, else <temporary folder>/LumidrexPluginLog.txt. Fixed at start-up. Only a
// regular file owned by this user is written; anything else at the path drops the lines.
const std::string& log_path();

// True when the log file is open (opens it on first use; a failed open is retried next time).
bool log_stream();

// Opens a log file for appending as every log of the system is opened: created with mode
// 0600, never through a symbolic link, closed on exec; only a regular file of this user, so a
// FIFO or another user's file at the path is refused. -1 when it cannot be opened.
int open_log_file(const std::string& path);
// Writes the whole line; with O_APPEND one write lands after every other writer's lines.
bool write_log_line(int fd, std::string_view line);

void log_info(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes only when enabled is true; pass the failure test itself.
void log_error(bool enabled, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace lumidrex
