#pragma once
// The support layer's log file: $OFX_PLUGIN_LOGFILE, else ofxTestLog.txt in the temporary
// folder. Each line: "[" local "%Y-%m-%d.%X" "] ", "INFO: ", "WARNING : " or "ERROR : ",
// four blanks per nesting level, the text with CR and LF written as \r and \n. The file is
// opened as the shared log is (mode 0600, never through a symbolic link) and each line goes
// out in one write.

#include <string>

namespace OFX::Log {

// The path, fixed at the first use.
const std::string& getFileName();

void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Write only when condition holds; pass the failure test itself.
void warning(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
void error(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Nesting level of the following lines (process-wide).
void indent();
void outdent();

}  // namespace OFX::Log
