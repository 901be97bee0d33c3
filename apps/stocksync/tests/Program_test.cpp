// StockSync as a process: the command line, the window, a whole update and the end by a button.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "Scenario.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/User.h"
#include "lumidrex/stocksync/FetcherState.h"
#include "lumidrex/stocksync/StockSync.h"
#include "lumidrex/testing/Wait.h"
#include "lumidrex/updater/Settings.h"

namespace lumidrex::stocksync {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Starts a test build of the program as a child process and reads back the JSON lines it writes to
// report_path: windows, boxes and the pressed button. STOCKSYNC_TEST_PRESS tells the child which
// button ends the run.
class StockSyncProgram : public ::testing::Test {
 protected:
  // Runs the test program with args and extra environment; its exit status (-1 when it had to
  // be killed). Its report lines are in report().
  int run(const std::vector<std::string>& args, std::vector<std::string> env = {},
          std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::vector<std::string> argv{STOCKSYNC_TEST_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    env.push_back("STOCKSYNC_TEST_REPORT=" + report_path.string());
    env.push_back("STOCKSYNC_TEST_CA_FILE=" + scenario.server.ca_file());
    const pid_t pid = test::spawn(argv, env);
    return test::wait_exit_within(pid, limit);
  }
  std::vector<json> report() const {
    std::vector<json> lines;
    // If the program wrote nothing the file does not exist, the stream fails at once and the
    // result is empty, which some tests expect.
    std::ifstream in(report_path);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }
  // The report lines that have the key.
  std::vector<json> report(const std::string& key) const {
    std::vector<json> out;
    for (const auto& line : report()) {
      if (line.contains(key)) out.push_back(line);
    }
    return out;
  }

  test::Scenario scenario;
  // Built from scenario, so it has to be declared after it.
  fs::path report_path = scenario.root() / "report.jsonl";
};

TEST_F(StockSyncProgram, WindowSizeAndTitleFollowTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    int height;
    std::string title;
  };
  // The cases cover both spellings of the options, the switches that have no effect, an empty
  // title that falls back to the default, a stray operand, and a repeated title, where the last
  // one wins. The height is 480 only with all kinds; one or both left out give 400.
  const Case cases[] = {
      {{"-c", "container", "-t", "Film Look"}, 480, "Lumidrex Profiles: Film Look"},
      {{"--container", "container", "-p"}, 400, "Lumidrex Profiles: Lumidrex Plugin"},
      {{"-c", "container", "--disable-print-media", "--scale-mode-off", "--published-mode"},
       400,
       "Lumidrex Profiles: Lumidrex Plugin"},
      {{"-p", "-m", "-t", "", "-i", "stray"}, 400, "Lumidrex Profiles: Lumidrex Plugin"},
      {{"--title", "a", "--title", "b", "--disable-camera", "--disable-print-media"}, 400, "Lumidrex Profiles: b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Each case starts without a report, so the single window line counted below comes from this
    // run.
    fs::remove(report_path);
    EXPECT_EQ(run(c.args, {"STOCKSYNC_TEST_PRESS=exit"}), 0);
    const auto windows = report("window");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]["width"], 720);
    EXPECT_EQ(windows[0]["height"], c.height);
    EXPECT_EQ(windows[0]["window"], c.title);
    EXPECT_EQ(windows[0]["icon_text"], c.title);
    EXPECT_EQ(windows[0]["storages"], 3) << "the start-up installs the three profile storages";
  }
  // Test mode, whatever the variable holds.
  fs::remove(report_path);
  // The variable is set but empty, and the title still gets its ending.
  EXPECT_EQ(run({"-c", "container"}, {"STOCKSYNC_TEST_PRESS=exit", "LUMIDREX_TEST_MODE_PROFILES="}), 0);
  EXPECT_EQ(report("window").at(0)["window"], "Lumidrex Profiles: Lumidrex Plugin (profiles test mode)");
}

TEST_F(StockSyncProgram, WithoutArgumentsOnlyAMessageIsShown) {
  // run() adds environment only, so the child sees argc == 1 and takes the message path.
  EXPECT_EQ(run({}), 0);
  const auto lines = report();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["box"], "Please launch StockSync from within the host application");
  EXPECT_EQ(lines[0]["title"], "StockSync");
  // Neither user data nor a request to the server: the program stops before storages and store are
  // set up.
  EXPECT_FALSE(fs::exists(scenario.root() / "local" / "lumidrex"));
  EXPECT_TRUE(scenario.server.requests().empty());
}

TEST_F(StockSyncProgram, ABadCommandLineEndsAtOnce) {
  // -x is an unknown option, -c lacks its argument. Both end before a window or box exists, so the
  // report stays empty.
  for (const auto& args : {std::vector<std::string>{"-x"}, std::vector<std::string>{"-c"}}) {
    EXPECT_EQ(run(args), kUsageError);
    EXPECT_TRUE(report().empty());
  }
  EXPECT_FALSE(fs::exists(scenario.root() / "local" / "lumidrex"));
}

TEST_F(StockSyncProgram, AWholeUpdateEndsWithOk) {
  // OK is pressed at the end of the update, so the files can be checked as soon as the process has
  // exited.
  EXPECT_EQ(run({"-c", test::kContainer, "-t", "EmulsionFx"}, {"STOCKSYNC_TEST_PRESS=ok"}), 0);
  EXPECT_TRUE(report("box").empty()) << testing::PrintToString(report());
  EXPECT_EQ(report("pressed").at(0)["pressed"], "OK");
  for (const auto& [kind, id] : std::vector<std::pair<std::string, std::string>>{
           {"film", "f1"}, {"film", "f2"}, {"print", "p1"}, {"camera", "cam-a"}}) {
    const auto file = scenario.profile_file(kind, id);
    EXPECT_EQ(read_file(file.string() + ".md5").value_or("").size(), 32u) << file;
  }
}

TEST_F(StockSyncProgram, CloseDuringDownloadsEndsTheProcessAndTheNextRunCompletes) {
  // Each file takes 30 s: however late the Close press comes under load, f1 is still arriving.
  scenario.serve("slow", 30);
  const auto started = std::chrono::steady_clock::now();
  // -p and -m leave films only, so f1 is the one file in transit when Close is pressed.
  EXPECT_EQ(run({"-c", test::kContainer, "-p", "-m"}, {"STOCKSYNC_TEST_PRESS=close"}), 0);
  // Far below the 30 s a file takes: closing must not wait for the running download.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(report("pressed").at(0)["pressed"], "Close");
  EXPECT_FALSE(fs::exists(scenario.profile_file("film", "f2")));
  // The cut-off download's temporary file stays; once old, the next start removes it.
  std::vector<fs::path> partial;
  for (const auto& e : fs::directory_iterator(scenario.container() / "LUTs" / "film")) partial.push_back(e.path());
  ASSERT_EQ(partial.size(), 1u) << testing::PrintToString(partial);
  // The temporary file is named after the target: a dot, the target's file name, then .part- and
  // an ending that is not compared.
  EXPECT_EQ(
      partial[0].filename().string().rfind("." + scenario.profile_file("film", "f1").filename().string() + ".part-", 0),
      0u)
      << partial[0];
  // A fresh temporary file would be kept, since another run might be writing it; five minutes back
  // is old enough for removal.
  fs::last_write_time(partial[0], fs::file_time_type::clock::now() - std::chrono::minutes(5));

  scenario.serve("files");
  fs::remove(report_path);
  EXPECT_EQ(run({"-c", test::kContainer, "-p", "-m"}, {"STOCKSYNC_TEST_PRESS=ok"}), 0);
  EXPECT_TRUE(report("box").empty()) << testing::PrintToString(report());
  // The second run fetched the file that the first never got to.
  EXPECT_EQ(read_file(scenario.profile_file("film", "f2")).value_or("-"),
            read_file(scenario.served("f2.mlut")).value());
  EXPECT_FALSE(fs::exists(partial[0]));
}

TEST_F(StockSyncProgram, TheNextStartRemovesTheFoldersOfAKilledBundleUpdateOnly) {
  // StockSync A takes the bundle route, whose bundle arrives over 60 s; B updates another
  // container by the profile route and ends with OK.
  std::ofstream(scenario.served("raw_profiles.kzqbundle"), std::ios::binary) << std::string(65536, 'b');
  scenario.serve("files", 60);
  const auto user = *platform::User::create(test::kContainer, 0);
  ASSERT_FALSE(user->set_preference(true, platform::fetcher::kUseProfileBundleKey));
  ASSERT_FALSE(user->set_preference(scenario.server.url("/slow"), platform::rest_url_key));
  const auto tmp = scenario.root() / "tmp";
  // Lists the temporary folders that bundle downloads have made. Each one belongs to a running or
  // a dead process, and the test is about telling the two apart.
  const auto bundle_folders = [&] {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(tmp)) {
      if (e.path().filename().string().starts_with("lumidrex-bundle-")) found.push_back(e.path());
    }
    return found;
  };
  // A gets no report path and no button, so it keeps downloading and its lines cannot mix with
  // those of B.
  const pid_t a = test::spawn({STOCKSYNC_TEST_PROGRAM, "-c", test::kContainer, "-p", "-m"},
                              {"STOCKSYNC_TEST_CA_FILE=" + scenario.server.ca_file()});
  ASSERT_GT(a, 0);
  const bool downloading = test::wait_until([&] { return !bundle_folders().empty(); });
  const auto folders = bundle_folders();
  if (!downloading || folders.size() != 1u) {
    // A limit of 0 s ends A before the test gives up, so that no child is left behind.
    test::wait_exit_within(a, std::chrono::seconds(0));
    FAIL() << "A made no bundle folder";
  }
  const auto update_b = [&] {
    // B has its own container, so the two share just the temporary folder. One pressed line shows
    // that B reached its OK.
    fs::remove(report_path);
    EXPECT_EQ(run({"-c", "other", "-p", "-m"}, {"STOCKSYNC_TEST_PRESS=ok"}), 0);
    EXPECT_EQ(report("pressed").size(), 1u) << testing::PrintToString(report());
  };

  // While A lives, a start of B must not touch A's folder, or the download would lose its file.
  update_b();
  EXPECT_TRUE(fs::exists(folders[0] / "raw_profiles.kzqbundle")) << "the folder of a running update stays";

  ::kill(a, SIGKILL);
  // -1 means that a signal ended the process. Killed this way, A has no chance to clean up, so its
  // folder is still there until B starts again.
  EXPECT_EQ(test::wait_exit(a), -1);
  EXPECT_TRUE(fs::exists(folders[0]));
  update_b();
  EXPECT_FALSE(fs::exists(folders[0])) << "the folder of the killed update goes";
}

TEST_F(StockSyncProgram, ErrorsAreShownInABox) {
  scenario.config["results"].erase("get-film-profile-list");  // the server does not know the method
  scenario.server.set_config(scenario.config);
  // The button is pressed only after the box has been shown, so the run cannot end before the
  // error arrives.
  EXPECT_EQ(run({"-c", test::kContainer, "-p", "-m"}, {"STOCKSYNC_TEST_PRESS=exit-after-box"}), 0);
  const auto boxes = report("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["box"], "StockSync Error\n");
  EXPECT_EQ(boxes[0]["info"], "Method not found");
}

// A start without the profile server's settings: the box says why, the window then shows that
// the checks stopped and why, and OK closes it.
TEST_F(StockSyncProgram, AFailedStartShowsWhyAndOkEndsIt) {
  const fs::path settings = network::deployment_settings_path();
  ASSERT_TRUE(fs::remove(settings));
  // With -m the print group is missing, so the groups below are those of films and cameras.
  EXPECT_EQ(run({"-c", test::kContainer, "-m"}, {"STOCKSYNC_TEST_PRESS=ok"}, std::chrono::seconds(30)), 0);
  const auto boxes = report("box");
  ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(report());
  const std::string reason = boxes[0]["info"];
  EXPECT_NE(reason.find(settings.string()), std::string::npos) << reason;
  const auto pressed = report("pressed");
  ASSERT_EQ(pressed.size(), 1u) << testing::PrintToString(report());
  EXPECT_EQ(pressed[0]["pressed"], "OK");
  // Each group shows the same text as the box, so the reason stays visible after the box is
  // closed.
  const auto stopped = [&](const char* title) {
    return json{{"title", title}, {"status", "check stopped"}, {"value", reason}};
  };
  EXPECT_EQ(pressed[0]["groups"], json::array({stopped("New Films:"), stopped("New Cameras:")}));
  // Without settings there is no address to ask, so the server hears nothing.
  EXPECT_TRUE(scenario.server.requests().empty());
}

// These tests use the program as it is delivered, not the test build, so there is no report to
// read, only exit status and output.
TEST(StockSyncShipped, IsInTheBundleAndEndsOnABadCommandLine) {
  ASSERT_TRUE(fs::exists(STOCKSYNC_PROGRAM));
  EXPECT_EQ(fs::path(STOCKSYNC_PROGRAM).parent_path().filename(), "apps");
  EXPECT_TRUE(fs::exists(fs::path(STOCKSYNC_PROGRAM).parent_path() / "open-site-button-normal.png"));
  const pid_t pid = test::spawn({STOCKSYNC_PROGRAM, "--unknown"});
  EXPECT_EQ(test::wait_exit_within(pid, std::chrono::seconds(20)), kUsageError);
}

// In a terminal without a display: --help prints the usage on standard output and ends with 0; a
// bad command line prints the parser's message and the usage on standard error and ends with 2.
TEST(StockSyncShipped, PrintsTheUsageWithoutADisplay) {
  // env -u removes the variables that would lead Qt to a display or a chosen platform; a start
  // that made the Application object first would fail here.
  const std::vector<std::string> no_display{"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                            "-u", "QT_QPA_PLATFORM", STOCKSYNC_PROGRAM};
  const auto run = [&](const std::string& option, bool with_stderr, int& code) {
    auto args = no_display;
    args.push_back(option);
    // with_stderr adds standard error to the captured text; without it only standard output is
    // returned.
    return test::run_capture(args, {}, &code, test::kChildLimit, with_stderr);
  };
  constexpr char kUsageStart[] = "Usage: StockSync -c <container> [options]\n";
  for (const char* option : {"--help", "-h"}) {
    int code = -1;
    const std::string out = run(option, false, code);
    EXPECT_EQ(code, 0) << option;
    EXPECT_TRUE(out.starts_with(kUsageStart)) << out;
    for (const char* named : {"--container", "--root-path", "--title", "--disable-camera", "--disable-print-media",
                              "--sign-without-user-id", "--published-mode", "--scale-mode-off", "--help"})
      EXPECT_NE(out.find(named), std::string::npos) << named;
  }
  const std::pair<std::string, std::string> bad[] = {
      {"--unknown", "unrecognized option '--unknown'"},
      {"-x", "invalid option -- 'x'"},
      {"-c", "option requires an argument -- 'c'"},
  };
  for (const auto& [option, message] : bad) {
    int code = -1;
    // Run twice on purpose: standard output alone must be empty, and only with standard error
    // added do the parser's message and the usage appear.
    EXPECT_EQ(run(option, false, code), "") << option;
    EXPECT_EQ(code, kUsageError) << option;
    const std::string both = run(option, true, code);
    EXPECT_NE(both.find(message), std::string::npos) << both;
    EXPECT_NE(both.find(kUsageStart), std::string::npos) << both;
  }
}

TEST(StockSyncOptions, ParseLikeGnu) {
  // The operand in the middle does not stop the scan, a long option may take its value after =,
  // and -pm is read as -p -m. With cameras and prints cleared, the mask is films only and the
  // height 400.
  std::vector<std::string> args{"StockSync", "-d", "/root", "stray", "--container=abc", "-pm"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  const auto options = parse_options(static_cast<int>(argv.size()), argv.data());
  ASSERT_TRUE(options);
  EXPECT_EQ(options->container, "abc");
  EXPECT_EQ(options->root_path, "/root");
  EXPECT_EQ(options->title, "Lumidrex Plugin");
  EXPECT_EQ(options->mask, fetcher_mask_films);
  EXPECT_EQ(window_size(*options), QSize(720, 400));

  // A bare program name is a valid command line for the parser and gives the defaults; the message
  // box for this case is run_stocksync's doing. This second call also depends on the scan starting
  // afresh.
  std::vector<std::string> none{"StockSync"};
  char* plain[] = {none[0].data()};
  const auto defaults = parse_options(1, plain);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->container, "com.lumidrex.test");
  EXPECT_EQ(defaults->mask, fetcher_mask_all);
  EXPECT_EQ(window_size(*defaults), QSize(720, 480));
}

}  // namespace
}  // namespace lumidrex::stocksync
