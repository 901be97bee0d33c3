/*
 * Runs open_cubeforge and open_stocksync against a real child process, a stub copied into a
 * temporary bundle under the companion's name. The fixture points the environment at folders below
 * one root; the stub writes what it received into record, and the tests compare that with the
 * returned CompanionResult. The record folder is created by the stub alone, so its absence shows
 * that nothing was started, and an empty tmp shows that the state file was deleted. Environment
 * variables belong to the whole process, so these tests must not run in parallel threads.
 */
#include "lumidrex/ofx/companion/Companion.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/core/User.h"
#include "lumidrex/state/State.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::ofx {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Spelled out again rather than shared, so a change to the production text makes the tests fail.
std::string tail(const fs::path& program) {
  return " \n\nLumidrex installation path: " + program.string() + " \n\n";
}

class CompanionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = lumidrex::test::make_temp_dir("companion");
    bundle = root / "EmulsionFx.ofx.bundle";
    tmp = root / "tmp";
    record = root / "record";
    fs::create_directories(bundle / "Contents" / "apps");
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::setenv("LUMIDREX_USER_LOCAL", (root / "local").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("STUB_RECORD", record.c_str(), 1);
    ::unsetenv("STUB_EXIT");
    ::unsetenv("QT_SCALE_FACTOR");
    ::unsetenv("LUMIDREX_TEST_MODE_PROFILES");
    platform::install_profile_storages();
    user = *platform::User::create("companion-test", 0);
  }
  void TearDown() override {
    // Released while the folders and variables it was created with still exist.
    user.reset();
    for (const char* name : {"TMPDIR", "LUMIDREX_USER_LOCAL", "XDG_CONFIG_HOME", "STUB_RECORD", "STUB_EXIT",
                             "LUMIDREX_TEST_MODE_PROFILES"}) {
      ::unsetenv(name);
    }
    fs::remove_all(root);
  }

  // Puts the stub into the bundle under name.
  fs::path install(const char* name) {
    const auto program = companion_program(bundle, name);
    // copy_file throws when the target exists, so a name can be installed once per bundle unless
    // the old program is removed.
    fs::copy_file(COMPANION_STUB_PATH, program);
    return program;
  }

  // Splits at the NUL that ends each argument, so empty arguments and spaces survive. For the
  // bytes a, NUL, b, c, NUL start goes 0, 2, 5 and stops at the size, giving "a" and "bc".
  std::vector<std::string> recorded_args() const {
    const std::string text = read_text(record / "args");
    std::vector<std::string> args;
    for (std::size_t start = 0; start < text.size();) {
      const auto end = text.find('\0', start);
      args.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return args;
  }

  bool tmp_is_empty() const { return fs::is_empty(tmp); }

  fs::path root, bundle, tmp, record;
  std::shared_ptr<platform::User> user;
};

TEST_F(CompanionTest, CubeForgeGetsTheLookAsAStateFile) {
  install("CubeForge");
  State look;
  look.grain_options.amount.value = 37;
  const auto result = open_cubeforge(look, user.get(), bundle);
  EXPECT_EQ(result.message, "");
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exit_status, 0);

  const auto args = recorded_args();
  // ASSERT rather than EXPECT, because the indexes below reach up to args[10].
  ASSERT_EQ(args.size(), 11u);
  const std::vector<std::string> head{"-c",     "companion-test", "--title", "Lumidrex CubeForge", "--gpu-lib-path",
                                      "",       "--installation-path", bundle.string(), "--profile-state-file"};
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 9), head);
  EXPECT_EQ(args[10], "--scale-mode-off");
  const fs::path state_file = args[9];
  EXPECT_EQ(state_file.parent_path(), tmp);
  EXPECT_TRUE(std::regex_match(state_file.filename().string(),
                               std::regex(R"(companion-test_[0-9]{10,}_[A-Za-z0-9]{6}\.lxpreset)")))
      << state_file;
  EXPECT_EQ(read_text(record / "state.mode"), "600");
  EXPECT_EQ(read_text(record / "env"), "1");
  EXPECT_EQ(::getenv("QT_SCALE_FACTOR"), nullptr);  // set for the child only

  // The copy is JSON with the look in it; the file itself is gone.
  int code = -1;
  // Python parses the copy, so the check does not depend on the layout of the JSON; 37 prints as
  // 37.0 because it was stored as a floating-point number.
  const std::string out = lumidrex::test::run_capture(
      {lumidrex::test::python(), "-c",
       "import json, sys; d = json.load(open(sys.argv[1])); print(list(d), d['state']['grain_options']['amount']['value'])",
       (record / "state.json").string()},
      {}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "['state'] 37.0\n");
  EXPECT_FALSE(fs::exists(state_file));
  EXPECT_TRUE(tmp_is_empty());
}

// One failure, one message: -1 (255) follows CubeForge's own error box, so the host adds
// nothing; any other status, a crash too, is reported.
TEST_F(CompanionTest, CubeForgeExitStatusIsReportedUnlessCubeForgeReportedItself) {
  const auto program = install("CubeForge");
  // An exit with -1 reaches the parent as its low 8 bits, 255; a kill by signal 9 is given as 128
  // + 9 = 137.
  const struct {
    const char* stub_exit;
    int status;
    std::string message;
  } cases[] = {
      {"-1", 255, ""},
      {"1", 1, "CubeForge: Lumidrex error: CubeForge exited with status 1" + tail(program)},
      {"kill", 128 + SIGKILL, "CubeForge: Lumidrex error: CubeForge exited with status 137" + tail(program)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stub_exit);
    // The stub cannot copy the state file over an existing state.json, so each case needs a fresh
    // record folder.
    fs::remove_all(record);
    ::setenv("STUB_EXIT", c.stub_exit, 1);
    const auto result = open_cubeforge(State{}, user.get(), bundle);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.message, c.message);
    EXPECT_TRUE(fs::exists(record / "state.json"));
    EXPECT_TRUE(tmp_is_empty());
  }
}

// Covers the two checks that come before the state file is written. The program is installed ahead
// of the second block so that the missing user is what fails there.
TEST_F(CompanionTest, CubeForgeNotStarted) {
  const auto program = companion_program(bundle, "CubeForge");
  {
    SCOPED_TRACE("missing program");
    const auto result = open_cubeforge(State{}, user.get(), bundle);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.message, "CubeForge: Unknown error" + tail(program));
  }
  install("CubeForge");
  {
    SCOPED_TRACE("no user container");
    const auto result = open_cubeforge(State{}, nullptr, bundle);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.message, "CubeForge: user container error" + tail(program));
  }
  EXPECT_FALSE(fs::exists(record));
  EXPECT_TRUE(tmp_is_empty());
}

TEST_F(CompanionTest, FailedStateFileLaunchesNothing) {
  const auto program = install("CubeForge");
  {
    SCOPED_TRACE("temporary folder cannot be made");
    // A regular file in the place of the parent folder makes creating the directory fail with
    // ENOTDIR.
    std::ofstream(root / "plain-file") << "x";
    ::setenv("TMPDIR", (root / "plain-file" / "tmp").c_str(), 1);
    const auto result = open_cubeforge(State{}, user.get(), bundle);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.message, "CubeForge: Not a directory" + tail(program));
    ::setenv("TMPDIR", tmp.c_str(), 1);
  }
  {
    SCOPED_TRACE("write cut short");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With the signal ignored, exceeding the limit makes write fail with EFBIG; by default the
    // signal would end the test process.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved value can be restored. The first write stores
    // at most 64 bytes and the next one fails, which exercises the loop in StateFile::create.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = open_cubeforge(State{}, user.get(), bundle);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are restored before the checks, as the limit covers other files the
    // process writes too.
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(result.started);
    EXPECT_TRUE(result.message.starts_with("CubeForge: Lumidrex error: The state file " + tmp.string() + "/"))
        << result.message;
    EXPECT_NE(result.message.find("could not be written: File too large"), std::string::npos) << result.message;
    EXPECT_TRUE(result.message.ends_with(tail(program)));
  }
  EXPECT_FALSE(fs::exists(record));
  EXPECT_TRUE(tmp_is_empty());
}

// Counts the calls of the two callbacks of a StockSyncLaunch.
struct Hooks {
  int cleared = 0;
  int reloaded = 0;
};

// The callbacks hold hooks by reference, so hooks must outlive the returned launch.
StockSyncLaunch stocksync(const platform::User* user, const fs::path& bundle, Hooks& hooks,
                          std::uint32_t tool_mask = 0x3fffff) {
  StockSyncLaunch launch;
  launch.user = user;
  launch.title = "Lumidrex EmulsionFx";
  launch.tool_mask = tool_mask;
  launch.installation = bundle;
  launch.clear_profile_caches = [&hooks] { ++hooks.cleared; };
  launch.reload_profiles = [&hooks] { ++hooks.reloaded; };
  return launch;
}

TEST_F(CompanionTest, StockSyncCommandLine) {
  install("StockSync");
  struct Case {
    bool test_mode;
    std::uint32_t tool_mask;
    std::vector<std::string> switches;
  };
  // 0x3fffbf is 0x3fffff without the bit 0x40, which is enough to switch print media off; a mask
  // of 0 does the same.
  for (const auto& c : std::vector<Case>{{false, 0x3fffff, {}},
                                         {true, 0x3fffff, {"--published-mode"}},
                                         {false, 0x3fffbf, {"--disable-print-media"}},
                                         {true, 0x0, {"--published-mode", "--disable-print-media"}}}) {
    // Set or cleared in each case, so that one case does not leak into the next.
    if (c.test_mode) ::setenv("LUMIDREX_TEST_MODE_PROFILES", "", 1);
    else ::unsetenv("LUMIDREX_TEST_MODE_PROFILES");
    Hooks hooks;
    const auto result = open_stocksync(stocksync(user.get(), bundle, hooks, c.tool_mask));
    EXPECT_EQ(result.message, "");
    EXPECT_TRUE(result.started);
    std::vector<std::string> expected{"--container", "companion-test", "--title", "Lumidrex EmulsionFx",
                                      "--scale-mode-off"};
    expected.insert(expected.end(), c.switches.begin(), c.switches.end());
    EXPECT_EQ(recorded_args(), expected);
    EXPECT_EQ(read_text(record / "env"), "1");
    EXPECT_EQ(hooks.cleared, 1);
    EXPECT_EQ(hooks.reloaded, 1);
  }
}

// Uses one Hooks object throughout, so the counts expected in a block include those before it:
// reloaded rises by one per launch, cleared only when run was reached.
TEST_F(CompanionTest, StockSyncFailures) {
  const auto program = companion_program(bundle, "StockSync");
  Hooks hooks;
  {
    SCOPED_TRACE("missing program");
    const auto result = open_stocksync(stocksync(user.get(), bundle, hooks));
    EXPECT_EQ(result.message, "StockSync: Unknown error" + tail(program));
    // The launch failed at set_program, so the exit callback was never installed.
    EXPECT_EQ(hooks.cleared, 0);
    EXPECT_EQ(hooks.reloaded, 1);
  }
  {
    SCOPED_TRACE("program that cannot be started");
    std::ofstream(program) << "not a program";
    // Without execute permission the file gets past set_program but fails to start, the case in
    // which the callback still runs.
    fs::permissions(program, fs::perms::owner_read);
    const auto result = open_stocksync(stocksync(user.get(), bundle, hooks));
    EXPECT_FALSE(result.started);
    EXPECT_TRUE(result.message.starts_with("StockSync: Lumidrex error: CreateProcess failed for " + program.string()))
        << result.message;
    EXPECT_TRUE(result.message.ends_with(tail(program)));
    EXPECT_EQ(hooks.cleared, 1);  // emptied all the same
    EXPECT_EQ(hooks.reloaded, 2);
    // install could not copy over an existing file.
    fs::remove(program);
  }
  install("StockSync");
  {
    SCOPED_TRACE("no user container");
    const auto result = open_stocksync(stocksync(nullptr, bundle, hooks));
    EXPECT_EQ(result.message, "");
    EXPECT_FALSE(result.started);
    EXPECT_EQ(hooks.cleared, 1);
    EXPECT_EQ(hooks.reloaded, 3);
  }
  {
    SCOPED_TRACE("non-zero exit");
    ::setenv("STUB_EXIT", "7", 1);
    const auto result = open_stocksync(stocksync(user.get(), bundle, hooks));
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exit_status, 7);
    EXPECT_EQ(result.message, "StockSync: Lumidrex error: StockSync exited with status 7" + tail(program));
    EXPECT_EQ(hooks.cleared, 2);
    EXPECT_EQ(hooks.reloaded, 4);
  }
}

}  // namespace
}  // namespace lumidrex::ofx
