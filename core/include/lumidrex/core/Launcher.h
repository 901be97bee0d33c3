#pragma once
// Starts a companion program, waits until it exits and reports its exit status.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lumidrex/core/Error.h"

namespace lumidrex::platform {

// Called once per run: (process id, exit status) after the child has ended, or (-1, -1)
// when it could not be started. The status is the child's exit code (0..255, so -1 reads
// 255), or 128 plus the signal number when a signal ended it.
using ExitCallback = std::function<void(int pid, int status)>;

class LauncherProtocol {
 public:
  virtual Error set_program(const std::string& path) = 0;
  virtual void set_arguments(const std::vector<std::string>& arguments) = 0;
  virtual Error run() = 0;
  virtual void set_exit_callback(ExitCallback callback) = 0;
  virtual ~LauncherProtocol() = default;
  // Environment of the child ("NAME=value" entries); std::nullopt passes the caller's own.
  virtual void set_environment(std::optional<std::vector<std::string>> environment) = 0;
};

namespace impl {
class Launcher;
}

class Launcher final : public LauncherProtocol {
 public:
  Launcher();
  ~Launcher() override;
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // Stores path when it is readable; otherwise 602 with an empty text, path unchanged.
  Error set_program(const std::string& path) override;
  // The child's arguments after the program path, each passed verbatim (no shell).
  void set_arguments(const std::vector<std::string>& arguments) override;
  // Starts the program with the caller's working folder, blocks until it exits and calls
  // the exit callback. Success once the child was started and waited for, whatever its
  // exit status; 500 "CreateProcess failed for ..." when it could not be started.
  Error run() override;
  void set_exit_callback(ExitCallback callback) override;
  void set_environment(std::optional<std::vector<std::string>> environment) override;

 private:
  std::unique_ptr<impl::Launcher> impl_;
};

// The calling process's environment with each (name, value) of overrides set, for a
// child's environment; the caller's own environment is not changed.
std::vector<std::string> child_environment(const std::vector<std::pair<std::string, std::string>>& overrides);

}  // namespace lumidrex::platform
