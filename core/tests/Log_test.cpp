/*
 * Checks the layout of log lines, where they go and which files are refused. Two tests write from
 * this process to the log the test environment has chosen. The others start a helper program with
 * its own LUMIDREX_LOGFILE or TMPDIR, so they can point it at links, FIFOs or a shared file
 * without touching this process's log. The last one runs two helpers at once against the same
 * file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Time.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

// A missing file gives no lines and no error, so callers check the count before they index.
std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The whole line has to match, with "INFO: " and "ERROR : " spaced exactly so. Either zone name is
// accepted.
const std::regex kLine(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (GMT|UTC)\] (INFO: |ERROR : ).*)");

TEST(Log, TimeTextIsUtc) {
  EXPECT_EQ(time_to_text(0), "1970-01-01 00:00:00 GMT");
  // 365 days after the epoch is 1 January 1971, because 1970 has no leap day.
  EXPECT_EQ(date_to_text(86400 * 365), "1971-01-01");
}

TEST(Log, InfoLineLayoutAndAppend) {
  // The test environment points the log at a file of the build tree, which other tests of
  // the run append to at the same time: find this test's lines by a tag of its own.
  const auto& path = log_path();
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(log_stream());
  const std::string tag = "tag" + std::to_string(::getpid());
  log_info("x=%d %s", 5, tag.c_str());
  log_error(true, " **** Test %s %s", "failed", tag.c_str());
  // The first argument switches the message on. With false nothing is written, so three calls
  // leave the two lines counted below.
  log_error(false, "never %d %s", 1, tag.c_str());
  std::vector<std::string> lines;
  for (const auto& line : read_lines(path))
    if (line.find(tag) != std::string::npos) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[0], kLine)) << lines[0];
  // Comparing from the closing bracket on leaves out the timestamp, which differs from run to run.
  EXPECT_EQ(lines[0].substr(lines[0].find(']')), "] INFO: x=5 " + tag);
  EXPECT_EQ(lines[1].substr(lines[1].find(']')), "] ERROR :  **** Test failed " + tag);
}

TEST(Log, PathRuleAndDisabledErrorOpensNothing) {
  const auto dir = test::make_temp_dir("core-log");
  // Without LUMIDREX_LOGFILE the log goes to $TMPDIR; a disabled error does not even create it.
  auto pid = test::spawn({LOG_WRITER_PATH, "disabled-error"}, {"LUMIDREX_LOGFILE=", "TMPDIR=" + dir.string()});
  EXPECT_EQ(test::wait_exit(pid), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "LumidrexPluginLog.txt"));
  // The same environment with a message that is written. It shows that the file does appear at
  // this path, so its absence above was not due to looking in the wrong place.
  pid = test::spawn({LOG_WRITER_PATH, "lines", "1", "1", "tmp"}, {"LUMIDREX_LOGFILE=", "TMPDIR=" + dir.string()});
  EXPECT_EQ(test::wait_exit(pid), 0);
  const auto lines = read_lines(dir / "LumidrexPluginLog.txt");
  ASSERT_EQ(lines.size(), 1u);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "LumidrexPluginLog.txt").c_str(), &st), 0);
  // The log is created readable and writable for its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::filesystem::remove_all(dir);
}

TEST(Log, PlantedLinkIsNotFollowed) {
  const auto dir = test::make_temp_dir("core-log-link");
  const auto victim = dir / "victim.txt";
  ASSERT_FALSE(write_file_atomically(victim, "keep\n"));
  std::filesystem::create_symlink(victim, dir / "log.txt");
  const auto pid = test::spawn({LOG_WRITER_PATH, "lines", "1", "3", "link"}, {"LUMIDREX_LOGFILE=" + (dir / "log.txt").string()});
  // The helper still ends with 0: a log that cannot be used does not make the program fail.
  EXPECT_EQ(test::wait_exit(pid), 0);
  EXPECT_EQ(read_file(victim).value(), "keep\n");
  std::filesystem::remove_all(dir);
}

TEST(Log, LineBreaksInTheTextCannotForgeLines) {
  const std::string tag = "forge" + std::to_string(::getpid());
  log_info("id %s\n[2020-01-01 00:00:00 GMT] ERROR : forged\r\nend", tag.c_str());
  std::vector<std::string> lines;
  for (const auto& line : read_lines(log_path()))
    if (line.find(tag) != std::string::npos) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u);
  // The breaks appear as a backslash and a letter. The count above would not prove this alone,
  // since a raw break would leave the tag on the first line only; the comparison up to "end" does.
  EXPECT_EQ(lines[0].substr(lines[0].find(']')),
            "] INFO: id " + tag + "\\n[2020-01-01 00:00:00 GMT] ERROR : forged\\r\\nend");
}

// Anything but a regular file of this user at the log path takes no line and holds no caller.
TEST(Log, OnlyARegularFileOfThisUserIsWritten) {
  const auto dir = test::make_temp_dir("core-log-kinds");
  const auto fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The wait is limited to ten seconds because a writer that blocks while opening the FIFO would
  // otherwise stall the whole run.
  const auto run_writer = [](const std::filesystem::path& path) {
    const auto pid = test::spawn({LOG_WRITER_PATH, "lines", "1", "2", "kinds"}, {"LUMIDREX_LOGFILE=" + path.string()});
    return test::wait_exit_within(pid, std::chrono::seconds(10));
  };
  EXPECT_EQ(run_writer(fifo), 0);  // no reader: opening for writing would wait for one
  // O_NONBLOCK lets the reader open without a writer. With a reader present, opening for writing
  // would no longer wait or fail, so now the file's kind alone must keep the lines out.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(run_writer(fifo), 0);
  char byte = 0;
  // read() gives 0 when no writer has the FIFO open and -1 when one does but sent nothing; either
  // means no byte arrived.
  EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing went into the FIFO
  ::close(reader);

  // Giving a file to another user takes root. The wide 0666 mode leaves ownership as the reason
  // for the refusal.
  if (::geteuid() == 0) {
    const auto foreign = dir / "foreign.log";
    ASSERT_FALSE(write_file_atomically(foreign, "theirs\n", 0666));
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_EQ(run_writer(foreign), 0);
    EXPECT_EQ(read_file(foreign).value(), "theirs\n");
  }
  std::filesystem::remove_all(dir);
}

TEST(Log, TwoProcessesOfEightThreadsLoseAndMixNoLine) {
  const auto dir = test::make_temp_dir("core-log-mp");
  const auto path = dir / "shared.log";
  ASSERT_FALSE(write_file_atomically(path, "[existing] INFO: first line\n"));
  const std::string env = "LUMIDREX_LOGFILE=" + path.string();
  constexpr int kThreads = 8, kLines = 500;
  const auto a = test::spawn({LOG_WRITER_PATH, "lines", std::to_string(kThreads), std::to_string(kLines), "procA"}, {env});
  const auto b = test::spawn({LOG_WRITER_PATH, "lines", std::to_string(kThreads), std::to_string(kLines), "procB"}, {env});
  EXPECT_EQ(test::wait_exit(a), 0);
  EXPECT_EQ(test::wait_exit(b), 0);
  const auto lines = read_lines(path);
  // Two processes of 8 threads with 500 lines each make 8000 lines, plus the one already there:
  // 8001.
  ASSERT_EQ(lines.size(), 1u + 2 * kThreads * kLines);
  EXPECT_EQ(lines[0], "[existing] INFO: first line");  // appended, never truncated
  std::set<std::string> seen;
  // One digit is enough for eight threads. The fixed padding at the end exposes a line cut short
  // or mixed with another.
  const std::regex body(R"(.*\] (INFO: |ERROR : ) \*\*\* (proc[AB]) thread=(\d) line=(\d+) padding=x{32})");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], kLine) && std::regex_match(lines[i], m, body)) << lines[i];
    seen.insert(m[2].str() + "/" + m[3].str() + "/" + m[4].str());
  }
  // Each line adds its process, thread and number as a key. 8000 lines with 8000 different keys
  // mean that none was lost and none written twice.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(2 * kThreads * kLines));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumidrex
