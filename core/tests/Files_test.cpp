#include <gtest/gtest.h>
#include <sys/stat.h>

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Paths.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

TEST(FileNames, RemoveExtensionAndLastComponent) {
  const std::pair<std::string, std::string> cases[] = {
      {"film.profile.mlut", "film.profile"},
      {"noext", "noext"},
      {"/data/v1.2/profile", "/data/v1.2/profile"},  // a dot in a folder is no extension
      {"C:\\LUTs\\v1.2\\profile", "C:\\LUTs\\v1.2\\profile"},
      {"/data/v1.2/profile.clut", "/data/v1.2/profile"},
      {".hidden", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(remove_extension(in), out) << in;
  EXPECT_EQ(last_path_component("C:\\LUTs\\film\\kodak.mlut", '\\'), "kodak.mlut");
  EXPECT_EQ(last_path_component("kodak.mlut", '\\'), "kodak.mlut");
  EXPECT_EQ(file_name_of("LUTs\\film/kodak.mlut"), "kodak.mlut");
  EXPECT_EQ(file_name_of("LUTs/film\\kodak.mlut"), "kodak.mlut");
}

TEST(Files, AccessAndFolderCreation) {
  const auto dir = test::make_temp_dir("core-files");
  const auto missing = (dir / "missing.txt").string();
  const auto e = check_file_access(missing, 0);
  EXPECT_EQ(e.value(), 605);
  EXPECT_EQ(e.message().rfind("Lumidrex error: File " + missing, 0), 0u) << e.message();

  const auto nested = (dir / "a" / "b" / "c").string();
  EXPECT_FALSE(make_directories(nested));
  EXPECT_FALSE(make_directories(nested));  // existing folder: still success
  EXPECT_FALSE(check_file_access(nested, 6));

  // A plain file in the way makes creation fail with 400 and the system's text.
  ASSERT_FALSE(write_file_atomically(dir / "file", "x"));
  const auto blocked = make_directories((dir / "file" / "sub").string());
  EXPECT_EQ(blocked.value(), 400);
  EXPECT_EQ(blocked.message().find("Lumidrex error: "), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(Files, AtomicWriteReplacesWholeFileWithMode) {
  const auto dir = test::make_temp_dir("core-atomic");
  const auto target = dir / "prefs.bin";
  ASSERT_FALSE(write_file_atomically(target, "first", 0600));
  ASSERT_FALSE(write_file_atomically(target, "second", 0600));
  EXPECT_EQ(read_file(target).value(), "second");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(read_file(dir / "none").error().value(), 602);
  EXPECT_TRUE(write_file_atomically(dir / "nofolder" / "x", "x"));
  std::filesystem::remove_all(dir);
}

TEST(Files, ExclusiveCreateNeverReplaces) {
  const auto dir = test::make_temp_dir("core-exclusive");
  const auto target = dir / "identity";
  EXPECT_EQ(create_file_exclusively(target, "first", 0600).value(), true);
  EXPECT_EQ(create_file_exclusively(target, "second", 0600).value(), false);
  EXPECT_EQ(read_file(target).value(), "first");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  EXPECT_FALSE(create_file_exclusively(dir / "nofolder" / "x", "x"));
  std::filesystem::remove_all(dir);
}

TEST(Files, Utf8StreamsOpenUtf8Paths) {
  const auto dir = test::make_temp_dir("core-streams");
  const auto path = (dir / "\xC3\xA9t\xC3\xA9.txt").string();
  {
    utf8::ofstream out(path, std::ios::binary);
    ASSERT_TRUE(out.good());
    out << "hello";
  }
  utf8::ifstream in(path);
  std::string word;
  in >> word;
  EXPECT_EQ(word, "hello");
  utf8::ifstream none((dir / "none").string());
  EXPECT_TRUE(none.fail());
  std::filesystem::remove_all(dir);
}

TEST(Paths, ResolveInsideRefusesEscapes) {
  const std::filesystem::path base = "/home/u/.local/share/lumidrex/c1";
  struct Case {
    std::string relative;
    bool accepted;
    std::string result;
  };
  const Case cases[] = {
      {"LUTs\\film\\a.mlut", true, "/home/u/.local/share/lumidrex/c1/LUTs/film/a.mlut"},
      {"LUTs/film/./a.mlut", true, "/home/u/.local/share/lumidrex/c1/LUTs/film/a.mlut"},
      {"LUTs/../LUTs/a.mlut", true, "/home/u/.local/share/lumidrex/c1/LUTs/a.mlut"},
      {"../c2/x", false, ""},
      {"LUTs\\..\\..\\x", false, ""},
      {"/etc/passwd", false, ""},
      {"", false, ""},
      {std::string("a\0b", 3), false, ""},
  };
  for (const auto& c : cases) {
    const auto r = resolve_inside(base, c.relative);
    EXPECT_EQ(r.has_value(), c.accepted) << c.relative;
    if (r && c.accepted) {
      EXPECT_EQ(r->string(), c.result);
    }
    if (!r) {
      EXPECT_EQ(r.error().value(), 605);
    }
  }
  EXPECT_TRUE(is_inside("/a/b/", "/a/b/c"));
  EXPECT_FALSE(is_inside("/a/b", "/a/bc"));
}

TEST(Paths, XdgFoldersFollowTheEnvironment) {
  ::setenv("XDG_DATA_HOME", "/x/data", 1);
  ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
  ::setenv("TMPDIR", "/x/tmp", 1);
  EXPECT_EQ(local_app_data_dir(), "/x/data");
  EXPECT_EQ(config_dir(), "/x/config");
  EXPECT_EQ(temp_dir(), "/x/tmp");
  ::setenv("XDG_DATA_HOME", "", 1);
  ::setenv("HOME", "/home/someone", 1);
  ::unsetenv("TMPDIR");
  EXPECT_EQ(local_app_data_dir(), "/home/someone/.local/share");
  EXPECT_EQ(temp_dir(), "/tmp");
}

}  // namespace
}  // namespace lumidrex
