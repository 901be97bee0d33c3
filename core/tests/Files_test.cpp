/*
 * Exercises the file helpers and the path rules against real temporary folders. Each file test
 * makes its own folder, lets the helpers work in it, looks at the result through stat, directory
 * listings or a second read, and removes the folder at its end. The path tests at the end work on
 * text and environment variables alone. Functions that return an Error are true on failure, so
 * EXPECT_FALSE around them asserts success.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>


#include "lumidrex/core/Files.h"
#include "lumidrex/core/Paths.h"
#include "lumidrex/testing/Environment.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

TEST(FileNames, RemoveExtensionAndLastComponent) {
  // An extension starts at the last dot behind the last separator, and both slash kinds count as
  // separators. So film.profile.mlut loses just .mlut, and .hidden, whose first dot is also its
  // last, becomes empty.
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
  // Unlike last_path_component, which is told its separator, this splits at whichever slash kind
  // comes last, so mixed paths work in either order.
  EXPECT_EQ(file_name_of("LUTs\\film/kodak.mlut"), "kodak.mlut");
  EXPECT_EQ(file_name_of("LUTs/film\\kodak.mlut"), "kodak.mlut");
}

TEST(Files, AccessAndFolderCreation) {
  const auto dir = test::make_temp_dir("core-files");
  const auto missing = (dir / "missing.txt").string();
  const auto e = check_file_access(missing, 0);
  EXPECT_EQ(e.value(), 605);
  // rfind with start position 0 can match at the very beginning alone, which makes this a prefix
  // test. The text after the path is left open.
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
  // st_mode also carries the file type, so the mask keeps just the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(read_file(dir / "none").error().value(), 602);
  // The write does not create missing parent folders; it reports an error instead.
  EXPECT_TRUE(write_file_atomically(dir / "nofolder" / "x", "x"));
  std::filesystem::remove_all(dir);
}

TEST(Files, ExclusiveCreateNeverReplaces) {
  const auto dir = test::make_temp_dir("core-exclusive");
  const auto target = dir / "identity";
  EXPECT_EQ(create_file_exclusively(target, "first", 0600).value(), true);
  // Losing to an existing file is an ordinary result: the call succeeds with the value false. An
  // error is kept for cases where nothing could be tried, such as the missing folder below.
  EXPECT_EQ(create_file_exclusively(target, "second", 0600).value(), false);
  EXPECT_EQ(read_file(target).value(), "first");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  // This tests the expected itself and not the bool inside it, so it asserts an error. A plain
  // "already exists" would hold false and still fail this check.
  EXPECT_FALSE(create_file_exclusively(dir / "nofolder" / "x", "x"));
  std::filesystem::remove_all(dir);
}

TEST(Files, AtomicWriteRemovesTheStaleTemporariesOfItsTarget) {
  const auto dir = test::make_temp_dir("core-atomic-stale");
  const auto target = dir / "prefs.bin";
  // Plants a file under a temporary-looking name. With old set, the times are moved back an hour
  // after the write, since writing would set them to now again.
  const auto make = [&](const std::string& name, bool old) {
    ASSERT_FALSE(write_file_atomically(dir / name, "left by a killed writer"));
    if (old) {
      const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), times, 0), 0);
    }
  };
  // The shape that gets swept is a dot, the target's name, ".tmp-" and twelve hexadecimal digits.
  const std::string stale[] = {".prefs.bin.tmp-0123456789ab", ".prefs.bin.tmp-ffffffffffff", ".prefs.bin.tmp-a1b2c3d4e5f6"};
  for (const auto& name : stale) make(name, true);
  const std::string kept[] = {
      ".prefs.bin.tmp-000000000001",  // held by a live writer
      ".prefs.bin.tmp-000000000002",  // just made
      ".other.bin.tmp-0123456789ab",  // another target's
      ".prefs.bin.tmp-0123",          // not a temporary name
      "prefs.bin.tmp-0123456789ab",
  };
  // All but kept[1] are an hour old, so age cannot be what saves them. The first survives through
  // its lock, and the last three because their names do not fit this target.
  for (const auto& name : kept) make(name, name != kept[1]);
  const int live = ::open((dir / kept[0]).c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  // A flock belongs to the open file description, so a second open of the same file conflicts even
  // within one process. That lets the test itself play the live writer, provided the descriptor
  // stays open until the write below has finished.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  // The sweep happens as part of this ordinary write; there is no separate cleanup call.
  ASSERT_FALSE(write_file_atomically(target, "new"));
  ::close(live);
  EXPECT_EQ(read_file(target).value(), "new");
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  std::filesystem::remove_all(dir);
}

TEST(Files, ReadTakesOnlyRegularFilesWithinTheirLimit) {
  const auto dir = test::make_temp_dir("core-read");
  const auto fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A blocking open of a FIFO for reading waits for a writer, and this test starts none of its
  // own. Running the read in a lambda ends the rescue object's life as soon as the read returns.
  const auto from_fifo = [&] {
    test::FifoRescue rescue(fifo, std::chrono::seconds(5));
    return read_file(fifo);
  }();
  ASSERT_FALSE(from_fifo);
  EXPECT_EQ(from_fifo.error().value(), 602);
  EXPECT_NE(from_fifo.error().message().find("not a regular file"), std::string::npos);

  // One device never ends and the other is empty at once, yet both give 602, so the kind of file
  // decides and not its content.
  for (const char* device : {"/dev/zero", "/dev/null"}) EXPECT_EQ(read_file(device).error().value(), 602) << device;
  EXPECT_EQ(read_file(dir).error().value(), 602);

  ASSERT_FALSE(write_file_atomically(dir / "hundred", std::string(100, 'x')));
  // The limit is inclusive: 100 bytes pass with a limit of 100. With 99 the read fails with 604
  // and returns no shortened text, which keeps "too large" distinct from the 602 of an unsuitable
  // file.
  EXPECT_EQ(read_file(dir / "hundred", 100).value(), std::string(100, 'x'));
  const auto large = read_file(dir / "hundred", 99);
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().value(), 604);
  std::filesystem::remove_all(dir);
}

TEST(Files, Utf8StreamsOpenUtf8Paths) {
  const auto dir = test::make_temp_dir("core-streams");
  // C3 A9 is the UTF-8 form of é, so the file is named été.txt.
  const auto path = (dir / "\xC3\xA9t\xC3\xA9.txt").string();
  {
    // The block closes the stream, and so flushes it, before the file is read back.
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
  // Backslashes count as separators, and ".." is resolved step by step. "LUTs/../LUTs/a.mlut"
  // returns to the base and goes down again, so it is accepted; "LUTs\..\..\x" reaches the base at
  // the first ".." and leaves it at the second. The last case passes its length explicitly, since
  // a string built from the bare literal would stop at the zero byte.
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
}

// Raw paths, as zip entries and server paths arrive: ".", ".." and repeated separators count
// as the folders they name, not as text.
TEST(Paths, IsInsideTakesRawPaths) {
  // Paths are compared folder by folder after resolving both sides, so "/a/bc" does not pass for a
  // child of "/a/b", while the base counts as inside itself. For example, "/a/b/c/../../b2/x" goes
  // to /a/b, then /a, then /a/b2/x, and is outside. A relative path is not matched against an
  // absolute base.
  const struct {
    const char* base;
    const char* path;
    bool inside;
  } cases[] = {
      {"/a/b", "/a/b", true},
      {"/a/b", "/a/b/c", true},
      {"/a/b/", "/a/b/c", true},
      {"/a/b/", "/a/b", true},
      {"/a/b", "/a/bc", false},
      {"/a/b", "/a", false},
      {"/a/b", "/a/b/../c", false},
      {"/a/b", "/a/b/..", false},
      {"/a/b", "/a/b/c/../../b2/x", false},
      {"/a/b", "/a/b/c/../d", true},
      {"/a/b", "/a/b/c/..", true},
      {"/a/b", "/a/c/../b/d", true},
      {"/a/b", "/a/b/./c", true},
      {"/a/b", "/a/./b/c", true},
      {"/a/b", "/a/b/.", true},
      {"/a/b", "/a//b///c", true},
      {"/a/b", "//a/b/c", true},
      {"/a//b/", "/a/b/c", true},
      {"/a/./b", "/a/b/c", true},
      {"/a/b/.", "/a/b/c", true},
      {"/a/b/c/..", "/a/b/d", true},
      {"/a/b/c/..", "/a/c", false},
      {"/a/b", "/a/b/.../c", true},  // "..." and "..c" are names
      {"/a/b", "/a/b/..c", true},
      {"/a/b", "/a/b/../b/../../etc", false},
      {"a/b", "a/b/c", true},
      {"a/b", "a/b/../../x", false},
      {"a/b", "./a/b/c", true},
      {"/a/b", "a/b/c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_inside(c.base, c.path), c.inside) << c.base << " " << c.path;
}

TEST(Paths, XdgFoldersFollowTheEnvironment) {
  {
    const test::ScopedEnv data("XDG_DATA_HOME", "/x/data"), config("XDG_CONFIG_HOME", "/x/config"),
        tmp("TMPDIR", "/x/tmp");
    EXPECT_EQ(local_app_data_dir(), "/x/data");
    EXPECT_EQ(config_dir(), "/x/config");
    EXPECT_EQ(temp_dir(), "/x/tmp");
  }
  // An empty XDG_DATA_HOME counts as not set, so the folder is built from HOME. Were the empty
  // value taken literally, data would land relative to the current folder.
  const test::ScopedEnv data("XDG_DATA_HOME", ""), home("HOME", "/home/someone"), tmp("TMPDIR", std::nullopt);
  EXPECT_EQ(local_app_data_dir(), "/home/someone/.local/share");
  EXPECT_EQ(temp_dir(), "/tmp");
}

}  // namespace
}  // namespace lumidrex
