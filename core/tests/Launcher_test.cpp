/*
 * Runs real programs through Launcher and compares what the child saw with what the host was told.
 * A test stores the program, arguments, environment and exit callback, then calls run(), which
 * returns after the child has ended and the callback has been called. The children write their own
 * view into a file of the test's folder, and the test reads it afterwards.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <sstream>

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Launcher.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

using platform::Launcher;

// calls starts at zero so that a missing callback and a repeated one both show.
struct Exit {
  int calls = 0;
  int pid = 0;
  int status = 0;
};

// The callback keeps a reference, so the Exit must outlive each run() that may call it. Counts add
// up when one Exit serves several runs.
platform::ExitCallback record(Exit& exit) {
  return [&exit](int pid, int status) {
    ++exit.calls;
    exit.pid = pid;
    exit.status = status;
  };
}

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = test::make_temp_dir("core-launcher"); }
  // GoogleTest calls this even after a failed ASSERT, so the folder goes away in that case too.
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

// The child writes its pid, its arguments, its QT_SCALE_FACTOR and its open descriptors.
constexpr const char* kReport =
    "import json, os, sys\n"
    "json.dump({'pid': os.getpid(), 'argv': sys.argv[2:], 'scale': os.environ.get('QT_SCALE_FACTOR'),\n"
    "           'home': 'HOME' in os.environ, 'fds': sorted(int(f) for f in os.listdir('/proc/self/fd'))},\n"
    "          open(sys.argv[1], 'w'))\n";

TEST_F(LauncherTest, ArgumentsReachTheChildVerbatimWithoutAShell) {
  const auto out = (dir / "report.json").string();
  const auto pwned = dir / "pwned";
  // Each of these is easily damaged on the way: quotes, a trailing backslash, an empty string, a
  // space, non-ASCII text. The two touch commands would create the pwned file if a shell saw them.
  const std::vector<std::string> args = {
      "a\"b", "$(touch " + pwned.string() + ")", "--x", "id 1", "", "back\\slash\\", "; touch " + pwned.string(), "ünï"};
  // A descriptor without close-on-exec must not reach the child.
  const int leaked = ::open("/dev/null", O_RDONLY);
  // Descriptors 0 to 2 are the standard streams, which a child has anyway, so a lower number would
  // make the check below meaningless.
  ASSERT_GE(leaked, 3);

  Launcher launcher;
  ASSERT_FALSE(launcher.set_program(test::python()));
  // With -c, Python's sys.argv[0] is "-c" and sys.argv[1] is the report path. This is why the
  // script reports from sys.argv[2:] on.
  std::vector<std::string> all = {"-c", kReport, out};
  all.insert(all.end(), args.begin(), args.end());
  launcher.set_arguments(all);
  Exit exit;
  launcher.set_exit_callback(record(exit));
  ASSERT_FALSE(launcher.run());
  ::close(leaked);

  EXPECT_EQ(exit.calls, 1);
  EXPECT_EQ(exit.status, 0);
  const auto report = test::run_capture(
      {test::python(), "-c",
       "import json, sys\n"
       "r = json.load(open(sys.argv[1]))\n"
       "print(r['pid'])\n"
       "print(json.dumps(r['argv']))\n"
       "print(r['fds'])\n",
       out});
  std::istringstream lines(report);
  std::string pid, argv, fds;
  std::getline(lines, pid);
  std::getline(lines, argv);
  std::getline(lines, fds);
  // The child's own getpid() must equal the pid given to the callback, so the reported process is
  // the program and not some process in between.
  EXPECT_EQ(pid, std::to_string(exit.pid));
  // The expected text comes from the same json.dumps, so both sides escape the non-ASCII argument
  // alike. print() adds the line break that getline() removed above.
  const auto expected = test::run_capture(
      {test::python(), "-c", "import json, sys\nprint(json.dumps(sys.argv[1:]))\n", args[0], args[1], args[2], args[3],
       args[4], args[5], args[6], args[7]});
  EXPECT_EQ(argv + "\n", expected);
  // Say leaked is 3. In a child without it, listdir's own descriptor takes 3 and stands last,
  // followed by a bracket. If 3 did leak, listdir would get 4 and the text would hold ", 3,".
  EXPECT_EQ(fds.find(", " + std::to_string(leaked) + ","), std::string::npos) << fds;
  EXPECT_FALSE(std::filesystem::exists(pwned));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(LauncherTest, ReportsTheRealExitStatus) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int status;
  };
  // An exit status keeps eight bits, so -1 arrives as 255. Death by a signal is reported the
  // shell's way, as 128 plus the signal number, here 137; $$ makes the shell kill itself.
  const Case cases[] = {
      {"/bin/sh", {"-c", "exit 3"}, 3},
      {"/bin/sh", {"-c", "exit 0"}, 0},
      {test::python(), {"-c", "import sys; sys.exit(-1)"}, 255},
      {"/bin/sh", {"-c", "kill -9 $$"}, 128 + 9},
  };
  for (const auto& c : cases) {
    Launcher launcher;
    ASSERT_FALSE(launcher.set_program(c.program));
    launcher.set_arguments(c.args);
    Exit exit;
    launcher.set_exit_callback(record(exit));
    // A nonzero status is the program's own result and not a launch error, so run() still
    // succeeds.
    EXPECT_FALSE(launcher.run()) << c.args.back();
    EXPECT_EQ(exit.calls, 1);
    EXPECT_GT(exit.pid, 0);
    EXPECT_EQ(exit.status, c.status) << c.args.back();
  }
}

TEST_F(LauncherTest, ChildEnvironmentLeavesTheHostUnchanged) {
  ::unsetenv("QT_SCALE_FACTOR");
  const auto out = (dir / "env.json").string();
  Launcher launcher;
  ASSERT_FALSE(launcher.set_program(test::python()));
  launcher.set_arguments({"-c", kReport, out});
  launcher.set_environment(platform::child_environment({{"QT_SCALE_FACTOR", "1"}}));
  ASSERT_FALSE(launcher.run());
  EXPECT_EQ(std::getenv("QT_SCALE_FACTOR"), nullptr);
  // The report is opened with 'w', so each run replaces the last one, and this reads whatever the
  // latest child wrote. HOME serves as the sign of whether the host's variables came along.
  auto seen = [&] {
    return test::run_capture({test::python(), "-c",
                              "import json, sys\nr = json.load(open(sys.argv[1]))\nprint(r['scale'], r['home'])\n", out});
  };
  EXPECT_EQ(seen(), "1 " + std::string(std::getenv("HOME") ? "True" : "False") + "\n");

  // An explicit environment is all the child gets.
  launcher.set_environment(std::vector<std::string>{"QT_SCALE_FACTOR=2"});
  ASSERT_FALSE(launcher.run());
  EXPECT_EQ(seen(), "2 False\n");

  // Back to the caller's own environment.
  launcher.set_environment(std::nullopt);
  ASSERT_FALSE(launcher.run());
  EXPECT_EQ(seen(), "None " + std::string(std::getenv("HOME") ? "True" : "False") + "\n");
}

TEST_F(LauncherTest, ChildStartsWithDefaultSignalsAndNoMask) {
  // The host ignores SIGUSR1 and blocks SIGUSR2 on the calling thread.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &previous), 0);
  sigset_t block, previous_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR2);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, &previous_mask), 0);

  const auto out = (dir / "signals.txt").string();
  Launcher launcher;
  ASSERT_FALSE(launcher.set_program(test::python()));
  // In /proc/self/status, signal n is bit n - 1 of the hexadecimal masks. SIGUSR1 is 10 and
  // SIGUSR2 is 12 here, hence the shifts by 9 and 11.
  launcher.set_arguments({"-c",
                          "import sys\n"
                          "f = dict(l.split(':\\t') for l in open('/proc/self/status').read().splitlines() if ':\\t' in l)\n"
                          "open(sys.argv[1], 'w').write('%d %d' % (int(f['SigIgn'], 16) >> 9 & 1, int(f['SigBlk'], 16) >> 11 & 1))\n",
                          out});
  // The result is kept and checked after the signal settings are restored. A failing ASSERT
  // returns at once and would leave them changed for the tests that follow.
  const auto run = launcher.run();
  ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  ::sigaction(SIGUSR1, &previous, nullptr);
  ASSERT_FALSE(run);
  EXPECT_EQ(read_file(out).value(), "0 0");  // SIGUSR1 not ignored, SIGUSR2 not blocked
}

TEST_F(LauncherTest, MissingProgramAndFailedStart) {
  Launcher launcher;
  const auto missing = launcher.set_program((dir / "missing").string());
  EXPECT_EQ(missing.value(), 602);
  EXPECT_EQ(missing.message(), "Unknown error");

  // Nothing stored: the run starts no program.
  Exit exit;
  launcher.set_exit_callback(record(exit));
  launcher.set_arguments({"-c", "x"});
  auto e = launcher.run();
  EXPECT_EQ(e.value(), 500);
  // The empty program name accounts for the two spaces. Arguments are shown in quotes, the program
  // is not.
  EXPECT_EQ(e.message(), "Lumidrex error: CreateProcess failed for  \"-c\" \"x\"");
  // A failed start still calls the callback, once, with -1 for both pid and status, so a caller
  // waiting for it is not left hanging.
  EXPECT_EQ(exit.calls, 1);
  EXPECT_EQ(exit.pid, -1);
  EXPECT_EQ(exit.status, -1);

  // Readable but not executable: stored, then the start fails.
  const auto script = dir / "script.sh";
  ASSERT_FALSE(write_file_atomically(script, "#!/bin/sh\nexit 0\n", 0644));
  // set_program does not ask for the execute bit, so this mistake surfaces at run().
  ASSERT_FALSE(launcher.set_program(script.string()));
  launcher.set_arguments({});
  e = launcher.run();
  EXPECT_EQ(e.value(), 500);
  EXPECT_EQ(e.message(), "Lumidrex error: CreateProcess failed for " + script.string());
  EXPECT_EQ(exit.calls, 2);

  // A failed set_program keeps the earlier path; no callback is fine.
  ASSERT_FALSE(launcher.set_program("/bin/true"));
  EXPECT_EQ(launcher.set_program((dir / "missing").string()).value(), 602);
  launcher.set_exit_callback(nullptr);
  // Success shows that /bin/true is still stored: running the missing path would have given 500.
  EXPECT_FALSE(launcher.run());
}

}  // namespace
}  // namespace lumidrex
