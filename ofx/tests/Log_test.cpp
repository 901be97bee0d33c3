/*
 * Checks the support log by writing through its functions and reading the file back. The first two
 * tests log from this process and pick out their own lines by a token holding the process id. The
 * last one starts a helper program, since it needs a log file path of its own, and inspects the
 * file's mode and a link's target.
 */
#include "lumidrex/ofx/support/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "lumidrex/testing/Support.h"

namespace {

// The lines of the log that carry token, in order.
std::vector<std::string> lines_with(const std::string& token) {
  // Opens the file anew on each call, so it sees what has been written up to then.
  std::ifstream in(OFX::Log::getFileName());
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (line.find(token) != std::string::npos) out.push_back(line);
  return out;
}

TEST(SupportLog, LinesCarryLocalTimeLevelAndNesting) {
  if (const char* configured = std::getenv("OFX_PLUGIN_LOGFILE")) {
    EXPECT_EQ(OFX::Log::getFileName(), configured);
  }
  const std::string token = "token-" + std::to_string(::getpid());
  OFX::Log::print("%s info %d", token.c_str(), 1);
  OFX::Log::indent();
  OFX::Log::warning(true, "%s warning", token.c_str());
  // A false condition must suppress the line; the count of three below would be four if it were
  // written.
  OFX::Log::warning(false, "%s never", token.c_str());
  OFX::Log::outdent();
  OFX::Log::error(true, "%s error", token.c_str());

  // The count is asserted, not just expected, because the indexing below needs three lines.
  const auto lines = lines_with(token);
  ASSERT_EQ(lines.size(), 3u);
  const std::string stamp = R"(\[\d{4}-\d{2}-\d{2}\.\d{2}:\d{2}:\d{2}\] )";
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + "INFO: " + token + " info 1"))) << lines[0];
  // One indent level adds four spaces, so five follow the colon here and one follows it in the
  // other two lines.
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + "WARNING :     " + token + " warning"))) << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(stamp + "ERROR : " + token + " error"))) << lines[2];
}

TEST(SupportLog, LineBreaksInATextStayOnOneLine) {
  const std::string token = "breaks-" + std::to_string(::getpid());
  OFX::Log::error(true, "%s first\r\nsecond\nthird", token.c_str());
  const auto lines = lines_with(token);
  ASSERT_EQ(lines.size(), 1u);
  // The doubled backslashes match a literal backslash and letter in the file: the breaks are
  // written out as visible escapes, which keeps one message to one line.
  EXPECT_NE(lines[0].find(token + " first\\r\\nsecond\\nthird"), std::string::npos) << lines[0];
}

TEST(SupportLog, FileIsPrivateAndAPlantedLinkIsNotFollowed) {
  const auto dir = lumidrex::test::make_temp_dir("ofx-log");
  const auto fresh = dir / "fresh.txt";
  auto pid = lumidrex::test::spawn({SUPPORT_LOG_WRITER, "one"}, {"OFX_PLUGIN_LOGFILE=" + fresh.string()});
  EXPECT_EQ(lumidrex::test::wait_exit(pid), 0);
  struct stat info {};
  // lstat looks at the path itself and doesn't follow a link.
  ASSERT_EQ(::lstat(fresh.c_str(), &info), 0);
  // The mask keeps the permission bits alone; 0600 is read and write for the owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const auto victim = dir / "victim.txt";
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the helper starts.
  std::ofstream(victim) << "keep\n";
  std::filesystem::create_symlink(victim, dir / "link.txt");
  pid = lumidrex::test::spawn({SUPPORT_LOG_WRITER, "two"}, {"OFX_PLUGIN_LOGFILE=" + (dir / "link.txt").string()});
  // The helper returns 0 after its log call whatever became of the line, so the real check is the
  // unchanged content below.
  EXPECT_EQ(lumidrex::test::wait_exit(pid), 0);
  std::ifstream in(victim);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "keep\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
