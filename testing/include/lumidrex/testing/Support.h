#pragma once
// Helpers shared by the tests of every module: temporary folders, child processes, references.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace lumidrex::test {

inline std::filesystem::path make_temp_dir(const std::string& stem) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Starts argv[0] with extra environment entries, which replace inherited ones of the same
// name; returns the pid (or -1).
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {}) {
  const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& x : extra_env) replaced |= name_of(x) == name_of(entry);
    if (!replaced) env_strings.push_back(entry);
  }
  for (const auto& e : extra_env) env_strings.push_back(e);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env_strings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// The limit of a child process of a test (a reference script, a program under test), after
// which it is killed: a hanging child fails its test instead of the run's timeout.
inline constexpr std::chrono::seconds kChildLimit{300};

// The child's exit status, or -1 when it did not exit normally or was still running after
// timeout (then it is killed).
inline int wait_exit_within(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      std::fprintf(stderr, "child %d still running after %lld ms: killed\n", static_cast<int>(pid),
                   static_cast<long long>(timeout.count()));
      return -1;
    }
    ::usleep(2000);
  }
}

inline int wait_exit(pid_t pid) { return wait_exit_within(pid, kChildLimit); }

// Waits until path exists; false when the child ends (it is left to be waited for) or timeout
// passes first.
inline bool wait_for_file(const std::filesystem::path& path, pid_t child, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!std::filesystem::exists(path)) {
    siginfo_t info{};
    const bool ended = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
    if (ended || std::chrono::steady_clock::now() >= deadline) return false;
    ::usleep(2000);
  }
  return true;
}

// Should a reader of a FIFO wait for a writer, this opens the FIFO for writing after a
// while, so the test fails instead of hanging. Destroy it once the read returned.
class FifoRescue {
 public:
  FifoRescue(std::filesystem::path fifo, std::chrono::milliseconds after)
      : thread_([this, fifo = std::move(fifo), after] {
          std::unique_lock lock(mutex_);
          if (done_cv_.wait_for(lock, after, [this] { return done_; })) return;
          const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) ::close(fd);
        }) {}
  ~FifoRescue() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    thread_.join();
  }
  FifoRescue(const FifoRescue&) = delete;
  FifoRescue& operator=(const FifoRescue&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// Runs a command and returns its standard output (test references only: python3, clinfo, ...),
// with its standard error mixed in when with_stderr is set. Throws std::runtime_error when it
// cannot start or is still running after limit (then killed).
std::string run_capture(const std::vector<std::string>& args, const std::string& input = {}, int* exit_code = nullptr,
                        std::chrono::milliseconds limit = kChildLimit, bool with_stderr = false);

inline std::string python() {
  const char* p = std::getenv("LUMIDREX_PYTHON");
  return p && *p ? p : "/usr/bin/python3";
}

}  // namespace lumidrex::test
