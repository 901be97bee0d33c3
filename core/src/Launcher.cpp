/*
 * Runs a child program and waits for it to end. The public Launcher forwards to impl::Launcher,
 * which keeps the program, arguments, environment and callback until run uses them. run spawns the
 * child with clean descriptors and signal settings, blocks until it exits, and passes its pid and
 * exit code to the callback. child_environment builds a list that can be given to set_environment.
 */
#include "lumidrex/core/Launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "lumidrex/core/Files.h"

extern char** environ;

namespace lumidrex::platform {
namespace impl {

class Launcher {
 public:
  Error set_program(const std::string& path) {
    // Only existence and read permission are tested here; a file that cannot be executed fails
    // later, in run. On failure the earlier program stays set.
    if (check_file_access(path, 4)) return Error(ErrorCode::not_found);
    program_ = path;
    return ok();
  }

  void set_arguments(const std::vector<std::string>& arguments) { arguments_ = arguments; }
  void set_exit_callback(ExitCallback callback) { callback_ = std::move(callback); }
  void set_environment(std::optional<std::vector<std::string>> environment) { environment_ = std::move(environment); }

  // Returns ok once the child has been waited for, whatever its exit code; that code reaches the
  // caller through the callback alone.
  Error run() {
    std::vector<char*> argv;
    // By convention argv[0] is the program itself. The pointers refer to the strings held in the
    // members, so these must not change before posix_spawn returns.
    argv.push_back(program_.data());
    for (auto& a : arguments_) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<char*> envp;
    if (environment_) {
      for (auto& e : *environment_) envp.push_back(e.data());
      envp.push_back(nullptr);
    }

    // The child gets standard input, output and error and no other descriptor of ours.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Nor the host's ignored signals or signal mask: every signal starts at its default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    // The actions of SIGKILL and SIGSTOP cannot be changed, and asking for it could make the spawn
    // fail.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    // posix_spawn returns its error number directly. Without a set environment the child inherits
    // ours; a set but empty list gives it none.
    const int rc = ::posix_spawn(&pid, program_.c_str(), &actions, &attributes, argv.data(),
                                 environment_ ? envp.data() : environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      if (callback_) callback_(-1, -1);
      return Error(ErrorCode::internal_error, format_error("CreateProcess failed for %s", command_line().c_str()));
    }

    int status = 0;
    pid_t waited;
    // A signal that interrupts the wait must not leave the child unreaped.
    do {
      waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) {
      // Saved because the callback may change errno before the message is built.
      const int wait_errno = errno;
      if (callback_) callback_(pid, -1);
      return Error(ErrorCode::internal_error,
                   format_error("waitpid failed for %s: %s", command_line().c_str(), std::strerror(wait_errno)));
    }
    // Follows the shell convention: exit(3) gives 3, and death by signal 9 gives 128 + 9 = 137.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    if (callback_) callback_(pid, code);
    return ok();
  }

 private:
  // For messages only: the path, then each argument after a blank in double quotes.
  std::string command_line() const {
    std::string line = program_;
    for (const auto& a : arguments_) line += " \"" + a + "\"";
    return line;
  }

  std::string program_;
  std::vector<std::string> arguments_;
  ExitCallback callback_;
  std::optional<std::vector<std::string>> environment_;
};

}  // namespace impl

Launcher::Launcher() : impl_(std::make_unique<impl::Launcher>()) {}
Launcher::~Launcher() = default;

Error Launcher::set_program(const std::string& path) { return impl_->set_program(path); }
void Launcher::set_arguments(const std::vector<std::string>& arguments) { impl_->set_arguments(arguments); }
Error Launcher::run() { return impl_->run(); }
void Launcher::set_exit_callback(ExitCallback callback) { impl_->set_exit_callback(std::move(callback)); }
void Launcher::set_environment(std::optional<std::vector<std::string>> environment) {
  impl_->set_environment(std::move(environment));
}

// Copies our environment without the overridden names, then appends the overrides, so an old value
// cannot stand beside its replacement. With A=1 and B=2 and an override of A to 5, the result is
// B=2, A=5.
std::vector<std::string> child_environment(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    const auto name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [n, v] : overrides) replaced = replaced || n == name;
    if (!replaced) out.push_back(entry);
  }
  for (const auto& [n, v] : overrides) out.push_back(n + "=" + v);
  return out;
}

}  // namespace lumidrex::platform
