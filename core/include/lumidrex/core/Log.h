#pragma once
// The shared log file. Each line: "[" UTC time "] " level text LF, written whole in one write.

#include <string>

namespace lumidrex {

// $LUMIDREX_LOGFILE, else <temporary folder>/LumidrexPluginLog.txt. Fixed at start-up.
const std::string& log_path();

// True when the log file is open (opens it on first use; a failed open is retried next time).
bool log_stream();

void log_info(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes only when enabled is true; pass the failure test itself.
void log_error(bool enabled, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace lumidrex
