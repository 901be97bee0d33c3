/*
 * Runs a program with the given text on its standard input and returns what it prints, under one
 * time limit. A single poll loop both feeds the input and collects the output until the output
 * closes; the exit code is then awaited in the time left.
 */
#include "lumidrex/testing/Support.h"

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace lumidrex::test {

std::string run_capture(const std::vector<std::string>& args, const std::string& input, int* exit_code,
                        std::chrono::milliseconds limit, bool with_stderr) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::signal(SIGPIPE, SIG_IGN);  // a reference that exits early must not kill the test
  int in_pipe[2], out_pipe[2];
  // Close-on-exec keeps the parent's pipe ends out of the child, which would never see its input
  // end if it held the write end itself. The dup2 copies below do not carry the flag.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  if (with_stderr) posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 2);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  // posix_spawnp returns the error number itself instead of setting errno.
  if (rc != 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    throw std::runtime_error("cannot start " + args.at(0));
  }
  std::string output;
  std::size_t written = 0;
  bool in_open = true;
  if (input.empty()) {
    ::close(in_pipe[1]);
    in_open = false;
  }
  std::array<char, 65536> buffer;
  bool late = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      late = true;
      break;
    }
    // poll ignores a negative descriptor, so a closed input no longer wakes the loop.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {in_open ? in_pipe[1] : -1, POLLOUT, 0}};
    if (::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000))) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (in_open && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::write(in_pipe[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A failed write, such as one to a child that has closed its input, ends the feeding but not
      // the reading.
      if (n < 0 || written == input.size()) {
        ::close(in_pipe[1]);
        in_open = false;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(out_pipe[0], buffer.data(), buffer.size());
      // Zero means that no write end is open any more, which needs the parent's own copy closed
      // above. Input not yet sent is dropped.
      if (n <= 0) break;
      output.append(buffer.data(), static_cast<std::size_t>(n));
    }
  }
  if (in_open) ::close(in_pipe[1]);
  ::close(out_pipe[0]);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  const int code = wait_exit_within(pid, late ? std::chrono::milliseconds(0) : std::max(left, std::chrono::milliseconds(0)));
  // Thrown only after the wait above has dealt with the child; exit_code is left untouched.
  if (late) throw std::runtime_error(args.at(0) + " still running after its limit: killed");
  if (exit_code) *exit_code = code;
  return output;
}

}  // namespace lumidrex::test
