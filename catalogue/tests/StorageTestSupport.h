/*
 * Gives the storage tests a temporary container folder, ready-made film and camera records, and
 * ways to look at a database and the log from outside the storage code. A test derives from
 * StorageTest, opens storages on its container, stores records and checks the rows through the
 * sqlite3 program. LogMark has to be constructed before the action whose log lines are wanted.
 */
#pragma once
// Shared pieces of the profile storage tests: a container folder, the sqlite3 CLI, records.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lumidrex/catalogue/camera/ProfileInfo.h"
#include "lumidrex/catalogue/common/ProfileInfo.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::test {

// Output of the sqlite3 command-line shell for one database and one command.
inline std::string sqlite_cli(const std::string& database, const std::string& command) {
  // Starting at -1 makes the check fail if no exit code is ever stored. EXPECT is used because
  // ASSERT cannot return from a function with a result.
  int code = -1;
  auto out = run_capture({"sqlite3", "-batch", database, command}, {}, &code);
  EXPECT_EQ(code, 0) << command;
  return out;
}

// A final newline adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b".
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Lines of the shared log written since the mark was taken.
class LogMark {
 public:
  LogMark() : offset_(size()) {}
  std::string since() const {
    auto all = read_file(log_path());
    // A log that is now shorter than the mark gives an empty text, as substr would throw for an
    // offset past the end.
    return all && all->size() >= offset_ ? all->substr(offset_) : std::string();
  }

 private:
  static std::size_t size() {
    auto all = read_file(log_path());
    return all ? all->size() : 0;
  }
  std::size_t offset_;
};

// Fields without a parameter get fixed values, so equal arguments give equal records. local_path
// is not set here; a test that needs a LUT file sets it itself.
inline common::profile::ProfileInfo film_record(const std::string& id, std::int32_t revision, bool published = true,
                                                const std::string& caption = "caption") {
  common::profile::ProfileInfo p;
  p.id = id;
  p.revision = revision;
  p.is_published = published;
  p.caption = caption;
  p.url = "https://profiles.example/" + id;
  p.author = "author";
  p.maintainer = "maintainer";
  p.datetime = 1700000000;
  p.file_size = 1234;
  return p;
}

inline camera::ProfileInfo camera_record(const std::string& id, const std::string& vendor, const std::string& model,
                                         const std::string& format, bool published = true, bool video = true) {
  camera::ProfileInfo p;
  p.id = id;
  p.caption = "Caption " + id;
  p.vendor_id = vendor;
  p.model_id = model;
  p.format_id = format;
  p.revision = 3;
  p.updated_at = 1690000000;
  p.is_published = published;
  p.is_video_enabled = video;
  p.is_photo_enabled = true;
  return p;
}

// A fresh container folder per test; LUMIDREX_TEST_MODE_PROFILES is unset around each test.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("LUMIDREX_TEST_MODE_PROFILES");
    dir = make_temp_dir("profile-storage");
    container = dir.string();
  }
  void TearDown() override {
    ::unsetenv("LUMIDREX_TEST_MODE_PROFILES");
    std::error_code ec;
    // The error_code overload does not throw, so a failed clean-up cannot turn a passing test into
    // a failing one.
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path dir;
  std::string container;
};

}  // namespace lumidrex::test
