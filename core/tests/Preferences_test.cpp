/*
 * Covers the preference store: one map of keys to values, kept as MessagePack in the container's
 * preferences.json. A read decodes the file afresh, while a write takes a lock file, decodes the
 * current map, changes one key and replaces the file through a rename. Content that cannot be
 * decoded gives 604 and a folder that cannot be made gives 605, and in both cases what is on disk
 * stays as it was. The tests often bypass the holder, writing raw bytes or reading through Python,
 * so the format is not checked only against itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "lumidrex/testing/ContainerEnv.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/UserHolder.h"

namespace lumidrex {
namespace {

using platform::json;
using platform::UserHolder;

class PreferencesTest : public test::ContainerTest {
 protected:
  // A missing file becomes a visible marker, so a comparison fails with readable text where
  // value() would throw.
  std::string read_bytes(const std::string& path) { return read_file(path).value_or("<missing>"); }
  void write_bytes(const std::string& path, const std::string& bytes) {
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // the next call reads it. No lock is taken and no rename is made.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Keys of the file in stored order and their values, as python's msgpack reads them.
  std::string python_view(const std::string& path) {
    // A Python dict keeps insertion order, so the printed list shows the order of the keys in the
    // file.
    return test::run_capture({test::python(), "-c",
                              "import sys, msgpack\n"
                              "d = msgpack.unpackb(open(sys.argv[1], 'rb').read(), raw=False)\n"
                              "print(repr(list(d.items())))\n",
                              path});
  }
};

TEST_F(PreferencesTest, MissingFileReadsAsNull) {
  UserHolder holder("prefs", 0);
  const auto token = holder.get_preference(platform::access_token_key);
  ASSERT_TRUE(token);
  EXPECT_TRUE(token->is_null());
  // A missing file counts as an empty store and not as damage.
  EXPECT_FALSE(holder.check_preferences());
  EXPECT_FALSE(std::filesystem::exists(holder.get_preferences_path()));  // reading writes nothing

  // An empty file is null too.
  write_bytes(holder.get_preferences_path(), "");
  EXPECT_TRUE(holder.get_preference("k").value().is_null());
}

TEST_F(PreferencesTest, PythonMsgpackReadsWhatWasWrittenInKeyOrder) {
  UserHolder holder("prefs", 0);
  const auto& path = holder.get_preferences_path();
  ASSERT_FALSE(holder.set_preference("abc", "k"));
  // 81 opens a map of one entry, a1 a string of one byte and a3 a string of three. The literal is
  // split because a, b and c are hexadecimal digits and would be read as part of the \xa3 escape.
  EXPECT_EQ(read_bytes(path), std::string("\x81\xa1k\xa3" "abc"));  // one-entry map k -> abc
  EXPECT_EQ(holder.get_preference("k").value(), "abc");

  ASSERT_FALSE(holder.set_preference(json{{"n", 1.5}, {"list", {1, 2}}}, "b"));
  ASSERT_FALSE(holder.set_preference(7, "Z"));
  ASSERT_FALSE(holder.set_preference(true, "a"));
  ASSERT_FALSE(holder.set_preference("xyz", "k"));  // replaces
  // Keys are sorted by byte value, which puts 'Z' (5A) before 'a' (61). The nested map is sorted
  // as well, so "list" precedes "n" although it was given second.
  EXPECT_EQ(python_view(path), "[('Z', 7), ('a', True), ('b', {'list': [1, 2], 'n': 1.5}), ('k', 'xyz')]\n");
  EXPECT_EQ(holder.get_preference("b").value(), (json{{"n", 1.5}, {"list", {1, 2}}}));
  EXPECT_TRUE(holder.get_preference("missing").value().is_null());

  // Replaced through a rename: mode 0600, and no temporary or stray file beside it.
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(holder.get_container_dir())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so the names are sorted before the comparison. The lock file
  // is expected to remain after the write.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"preferences.json", "preferences.json.lock"}));

  // A second holder of the same container sees the values: there is no cache.
  UserHolder other("prefs", platform::preferences_read_only);
  EXPECT_EQ(other.get_preference("Z").value(), 7);
}

TEST_F(PreferencesTest, RandomBytesGive604AndStayUntouched) {
  UserHolder holder("prefs", 0);
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 generator(7);
  std::string noise(512, '\0');
  for (auto& c : noise) c = static_cast<char>(generator());
  write_bytes(holder.get_preferences_path(), noise);

  const auto read = holder.get_preference("k");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().value(), 604);
  EXPECT_FALSE(read.error().message().empty());
  EXPECT_EQ(holder.check_preferences().value(), 604);
  // A write has to decode the old map first. Starting from an empty map instead would wipe out all
  // other keys, so an undecodable file blocks writing.
  EXPECT_EQ(holder.set_preference("v", "k").value(), 604);
  EXPECT_EQ(read_bytes(holder.get_preferences_path()), noise);

  // A stored value that is not an object cannot take a key.
  write_bytes(holder.get_preferences_path(), "\x92\x01\x02");  // [1, 2]
  // The array is valid MessagePack, so reading a key just finds nothing and gives null. Writing
  // has no map to put the key into and must fail.
  EXPECT_EQ(holder.set_preference("v", "k").value(), 604);
  EXPECT_TRUE(holder.get_preference("k").value().is_null());
  // Bytes left over after the first value are refused.
  write_bytes(holder.get_preferences_path(), std::string("\x81\xa1k\x01\x00", 5));
  EXPECT_EQ(holder.check_preferences().value(), 604);
}

TEST_F(PreferencesTest, DeeplyNestedValueGives604NamingTheCap) {
  UserHolder holder("prefs", 0);
  // {"k": [[[...]]]} with 200,000 levels: decoded by recursion it would overflow the stack.
  std::string bytes = "\x81\xa1k" + std::string(200000, '\x91') + "\xc0";
  write_bytes(holder.get_preferences_path(), bytes);
  // Reading, checking and writing each decode the file, so each must meet the cap itself. The
  // write fails before it replaces anything, which the comparison after the loop confirms.
  for (const auto& e : {holder.get_preference("k").error(), holder.check_preferences(), holder.set_preference("v", "k")}) {
    EXPECT_EQ(e.value(), 604);
    EXPECT_NE(e.message().find("nesting deeper than 64 levels"), std::string::npos) << e.message();
  }
  EXPECT_EQ(read_bytes(holder.get_preferences_path()), bytes);
}

TEST_F(PreferencesTest, CrCrLfRepairOnlyWhenTheBytesDoNotDecode) {
  UserHolder holder("prefs", 0);
  UserHolder reader("prefs", platform::preferences_read_only);
  const auto& path = holder.get_preferences_path();

  // Bytes that decode as they are keep their CR CR LF.
  ASSERT_FALSE(holder.set_preference("a\r\r\nb", "k"));
  const auto intact = read_bytes(path);
  EXPECT_EQ(holder.get_preference("k").value(), "a\r\r\nb");
  EXPECT_EQ(read_bytes(path), intact);

  // A file whose CR LF became CR CR LF ("a\r\nb" stored with length 4) decodes once repaired.
  const std::string good = std::string("\x81\xa1k\xa4") + "a\r\nb";
  // The length byte a4 promises four bytes, but five follow. The string would take a, CR, CR and
  // LF and leave b over, so decoding fails; dropping one CR makes the length fit again.
  const std::string damaged = std::string("\x81\xa1k\xa4") + "a\r\r\nb";
  write_bytes(path, damaged);
  // The read-only holder has to go first. Once the writable one has read the file, the repair is
  // on disk and there would be nothing left to test.
  EXPECT_EQ(reader.get_preference("k").value(), "a\r\nb");
  EXPECT_EQ(read_bytes(path), damaged);  // a read-only holder writes nothing
  EXPECT_EQ(holder.get_preference("k").value(), "a\r\nb");
  EXPECT_EQ(read_bytes(path), good);  // written back

  // Bytes that fail both ways are not rewritten.
  const std::string hopeless = std::string("\x81\xa1k\xa9") + "a\r\r\nb";
  write_bytes(path, hopeless);
  EXPECT_EQ(holder.check_preferences().value(), 604);
  EXPECT_EQ(read_bytes(path), hopeless);
}

TEST_F(PreferencesTest, ReadOnlyHolderRefusesWritesAndNeverCreatesTheFolder) {
  UserHolder writer("prefs", 0);
  ASSERT_FALSE(writer.set_preference("kept", "k"));
  const auto before = read_bytes(writer.get_preferences_path());

  UserHolder holder("prefs", platform::preferences_read_only);
  const auto refused = holder.set_preference("new", "k");
  EXPECT_EQ(refused.value(), 604);
  // The text stands alone here, without the prefix that format_error adds.
  EXPECT_EQ(refused.message(), "Preference db is read only");
  EXPECT_EQ(read_bytes(writer.get_preferences_path()), before);
  EXPECT_EQ(holder.get_preference("k").value(), "kept");

  std::filesystem::remove_all(holder.get_container_dir());
  const auto read = holder.get_preference("k");
  ASSERT_FALSE(read);
  // A read-only holder may not make the folder, so even a read fails. A missing file in an
  // existing folder would have read as null.
  EXPECT_EQ(read.error().value(), 605);
  EXPECT_EQ(read.error().message(), "Lumidrex error: dir " + holder.get_container_dir() + " could not be created");
  EXPECT_EQ(holder.check_preferences().value(), 605);
  EXPECT_FALSE(std::filesystem::exists(holder.get_container_dir()));

  // A writable holder makes the folder again.
  EXPECT_TRUE(writer.get_preference("k").value().is_null());
  EXPECT_TRUE(std::filesystem::is_directory(writer.get_container_dir()));
}

TEST_F(PreferencesTest, UncreatableFolderGives605WithReason) {
  UserHolder holder("prefs", 0);
  std::filesystem::remove_all(holder.get_container_dir());
  // A plain file now has the folder's name, so the folder cannot be created, even by a writable
  // holder.
  write_bytes(holder.get_container_dir(), "a file in the way");
  const auto e = holder.set_preference("v", "k");
  EXPECT_EQ(e.value(), 605);
  // Just the start is compared, because the reason after the colon is left open.
  EXPECT_EQ(e.message().rfind("Lumidrex error: dir " + holder.get_container_dir() + " could not be created: ", 0), 0u)
      << e.message();
}

TEST_F(PreferencesTest, WriterBlocksWhileAnotherProcessHoldsTheLock) {
  UserHolder holder("prefs", 0);
  // The lock is a file of its own because each write replaces the preferences file. A lock on that
  // file would stay with the old one while newcomers locked the new one.
  const auto lock = holder.get_preferences_path() + ".lock";
  const auto locked = root / "locked";
  const auto release = root / "release";
  // The helper takes the lock, announces it through one file and holds it until the other appears.
  // It gives up after 30 seconds, so a failed test does not leave it running for good.
  const pid_t pid = test::spawn({test::python(), "-c",
                                 "import fcntl, os, sys, time\n"
                                 "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o600)\n"
                                 "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                                 "open(sys.argv[2], 'w').close()\n"
                                 "end = time.time() + 30\n"
                                 "while not os.path.exists(sys.argv[3]) and time.time() < end:\n"
                                 "    time.sleep(0.01)\n",
                                 lock, locked.string(), release.string()});
  ASSERT_GT(pid, 0);
  // Waits at most 2000 times 5 ms, ten seconds, for the helper to report that it has the lock.
  // Starting the writer sooner could let it win the lock.
  for (int i = 0; i < 2000 && !std::filesystem::exists(locked); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(std::filesystem::exists(locked));

  std::atomic<bool> done{false};
  // Starts as a failure, so the success checked at the end must come from the thread.
  Error result(ErrorCode::failure);
  // Until join() only EXPECT checks fit here. A failing ASSERT would return while the thread is
  // still joinable, and its destructor would then end the whole program.
  std::thread writer([&] {
    result = holder.set_preference("v", "k");
    done = true;
  });
  // Time enough for a writer that ignores the lock to finish and be noticed. Neither done nor the
  // file may have appeared by then.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_FALSE(done);
  EXPECT_FALSE(std::filesystem::exists(holder.get_preferences_path()));
  { std::ofstream(release.string()) << ""; }
  // After join() the plain Error written by the thread can be read without a race.
  writer.join();
  EXPECT_EQ(test::wait_exit(pid), 0);
  EXPECT_TRUE(done);
  EXPECT_FALSE(result);
  EXPECT_EQ(holder.get_preference("k").value(), "v");
}

TEST_F(PreferencesTest, WritersInSeveralProcessesLoseNothing) {
  constexpr int kProcesses = 4;
  constexpr int kKeys = 25;
  const std::string env = "LUMIDREX_USER_LOCAL=" + local.string();
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcesses; ++p) {
    // Each process writes 25 keys under its own prefix, p0-0 to p3-24 in all. Every write replaces
    // the whole map, so the lock must span both reading and replacing; otherwise one process would
    // put back a map that lacks another's newest key.
    pids.push_back(test::spawn({PREFS_WRITER_PATH, "shared", "p" + std::to_string(p) + "-", std::to_string(kKeys)},
                               {env, "XDG_CONFIG_HOME=" + (root / "config").string()}));
    ASSERT_GT(pids.back(), 0);
  }
  for (const auto pid : pids) EXPECT_EQ(test::wait_exit(pid), 0);
  UserHolder holder("shared", platform::preferences_read_only);
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kKeys; ++i) {
      EXPECT_EQ(holder.get_preference("p" + std::to_string(p) + "-" + std::to_string(i)).value(), i);
    }
  }
}

TEST_F(PreferencesTest, AccessTokenIsProtectedAtRestAndNeverLogged) {
  UserHolder holder("prefs", 0);
  const auto& path = holder.get_preferences_path();
  // The random part sets this token apart from any text that earlier runs left in the log.
  const std::string token = "tok-" + std::to_string(std::random_device{}()) + "-secret";
  ASSERT_FALSE(holder.set_preference(token, platform::access_token_key));
  EXPECT_EQ(holder.get_preference(platform::access_token_key).value(), token);
  EXPECT_EQ(read_bytes(path).find(token), std::string::npos);
  // The start of the token is searched for as well, since a partly readable value would pass the
  // check above.
  EXPECT_EQ(read_bytes(path).find("tok-"), std::string::npos);
  // Python sees an extension value, not a string.
  EXPECT_EQ(test::run_capture({test::python(), "-c",
                               "import sys, msgpack\n"
                               "v = msgpack.unpackb(open(sys.argv[1], 'rb').read(), raw=False)['__ACCESS_TOKEN__']\n"
                               "print(type(v).__name__, v.code)\n",
                               path}),
            "ExtType 76\n");
  // Another user's key (here: a new key) cannot turn it back.
  std::filesystem::remove_all(root / "config");
  const auto lost = holder.get_preference(platform::access_token_key);
  ASSERT_FALSE(lost);
  // The loss is reported as an error and not as null, so a caller can tell it from a token that
  // was never stored. The message must not contain the token either.
  EXPECT_EQ(lost.error().value(), 604);
  EXPECT_EQ(lost.error().message().find(token), std::string::npos);

  const auto log = read_file(log_path()).value_or("");
  EXPECT_EQ(log.find(token), std::string::npos);
}

TEST_F(PreferencesTest, ClearTokenFromAnOlderFileIsReadAndReplacedAtTheNextWrite) {
  UserHolder holder("prefs", 0);
  const auto& path = holder.get_preferences_path();
  // Builds the older form by hand: the token is an ordinary string in the map, which the holder
  // itself would no longer write.
  const auto old = json::to_msgpack(json{{"__ACCESS_TOKEN__", "old-clear-token"}, {"__REST_URL__", "https://x"}});
  write_bytes(path, std::string(old.begin(), old.end()));
  EXPECT_EQ(holder.get_preference(platform::access_token_key).value(), "old-clear-token");
  UserHolder reader("prefs", platform::preferences_read_only);
  EXPECT_EQ(reader.get_preference(platform::access_token_key).value(), "old-clear-token");
  EXPECT_NE(read_bytes(path).find("old-clear-token"), std::string::npos);  // reads leave it

  // The key written here has nothing to do with the token. Since the whole map is written again,
  // the clear token is replaced by its protected form on the way, and the other values carry over.
  ASSERT_FALSE(holder.set_preference("other", "k"));
  EXPECT_EQ(read_bytes(path).find("old-clear-token"), std::string::npos);
  EXPECT_EQ(holder.get_preference(platform::access_token_key).value(), "old-clear-token");
  EXPECT_EQ(holder.get_preference(platform::rest_url_key).value(), "https://x");
  EXPECT_EQ(reader.get_preference("k").value(), "other");
}

}  // namespace
}  // namespace lumidrex
