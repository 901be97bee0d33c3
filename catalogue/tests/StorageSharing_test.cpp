// Read-only storages, another process's lock and the user container's storages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <filesystem>

#include "StorageTestSupport.h"
#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/User.h"

namespace lumidrex {
namespace {

namespace fs = std::filesystem;
using test::camera_record;
using test::film_record;

// The marker text lets a database that vanished after the first reading compare unequal to its
// earlier content.
std::string bytes(const std::string& path) {
  auto data = read_file(path);
  return data ? *data : std::string("<missing>");
}

class StorageSharing : public test::StorageTest {};

// The files are prepared through writable storages in an inner scope, so these are closed before
// the snapshots are taken. After that, any changed byte must come from the read-only storages.
TEST_F(StorageSharing, ReadOnlyStoragesLeaveTheFilesByteIdentical) {
  const std::string film_db = container + "/film_profiles_1_4.db";
  const std::string camera_db = container + "/camera_profile_1_4.db";
  {
    platform::film::ProfileStorage film(container, false);
    auto p = film_record("kodak", 1);
    p.local_path = "/LUTs/film/missing.mlut";  // a writable opening would mark it not actual
    // The returned error code converts to false on success, hence ASSERT_FALSE around a write that
    // must work.
    ASSERT_FALSE(film.update_profile(p, false));
    platform::camera::ProfileStorage camera(container, false);
    ASSERT_FALSE(camera.update_profile(camera_record("cam", "v", "m", "f")));
  }
  // A row without hash: a writable opening would assign it.
  test::sqlite_cli(camera_db, "UPDATE profiles SET hash = 0");
  // Taken after the command-line edit above, which itself changes the camera file.
  const auto film_before = bytes(film_db);
  const auto camera_before = bytes(camera_db);
  struct stat film_stat {};
  ASSERT_EQ(::stat(film_db.c_str(), &film_stat), 0);

  platform::film::ProfileStorage film(container, true);
  EXPECT_TRUE(film.get_profile("kodak", -1));
  EXPECT_EQ(film.get_profile_ids(-1), (std::vector<std::string>{"kodak"}));
  EXPECT_EQ(film.get_profile_index("kodak"), 0);
  const auto refused = film.update_profile(film_record("new", 1), true);
  EXPECT_EQ(refused.value(), 604);
  EXPECT_EQ(refused.message(), "Profile db is read only");

  platform::camera::ProfileStorage camera(container, true);
  // The row is listed by get_profiles on the next line, yet get_profile answers 602 for it, so the
  // two calls cannot replace each other as a test for existence.
  EXPECT_EQ(camera.get_profile("cam", -1).error().value(), 602);
  EXPECT_TRUE(camera.get_profiles().size() == 1);
  EXPECT_EQ(camera.update_profile(camera_record("x", "v", "m", "g")).value(), 604);
  EXPECT_EQ(camera.update_references({}).value(), 604);

  EXPECT_EQ(bytes(film_db), film_before);
  EXPECT_EQ(bytes(camera_db), camera_before);
  struct stat after {};
  ASSERT_EQ(::stat(film_db.c_str(), &after), 0);
  // Equal bytes would not reveal a rewrite with the same content; the modification time, compared
  // down to the nanosecond, does.
  EXPECT_EQ(after.st_mtim.tv_sec, film_stat.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, film_stat.st_mtim.tv_nsec);
  for (const auto& entry : fs::directory_iterator(container)) {
    // SQLite puts its rollback journal beside the database under this suffix, so a leftover one
    // would betray a write transaction.
    EXPECT_EQ(entry.path().string().find("-journal"), std::string::npos) << entry.path();
  }

  // A read-only storage never creates a missing database.
  const auto empty = test::make_temp_dir("profile-storage-empty");
  platform::print::ProfileStorage print(empty.string(), true);
  // A missing database reads as an empty list instead of an error.
  EXPECT_TRUE(print.get_profile_ids(-1).empty());
  EXPECT_FALSE(fs::exists(empty / "print_profiles_1_4.db"));
  fs::remove_all(empty);
}

TEST_F(StorageSharing, QueriesWaitForAnotherProcesssLock) {
  // Both storages are opened and filled before any lock is held, so only the queries below have to
  // wait.
  platform::film::ProfileStorage film(container, false);
  ASSERT_FALSE(film.update_profile(film_record("kodak", 1), false));
  platform::camera::ProfileStorage camera(container, false);
  ASSERT_FALSE(camera.update_profile(camera_record("cam", "v", "m", "f")));

  struct Case {
    std::string database;
    std::function<bool()> query;  // true when the query saw the stored profile
  };
  // The order matters: the first query expects kodak alone, and the second one adds fuji. Reads
  // and a write are both covered.
  const Case cases[] = {
      {container + "/film_profiles_1_4.db", [&] { return film.get_profile_ids(-1) == std::vector<std::string>{"kodak"}; }},
      {container + "/film_profiles_1_4.db", [&] { return film.update_profile(film_record("fuji", 1), false).value() == 0; }},
      {container + "/camera_profile_1_4.db", [&] { return camera.get_profiles().size() == 1; }},
  };
  for (const auto& c : cases) {
    const std::string ready = (dir / "locked").string();
    // The marker file has the same name in every round. Left in place, it would end the next wait
    // before the new holder has its lock.
    fs::remove(ready);
    const pid_t holder = test::spawn({LOCK_HOLDER, c.database, "1200", ready});
    ASSERT_GT(holder, 0);
    if (!test::wait_for_file(ready, holder, std::chrono::seconds(10))) {
      // FAIL returns from the test, so the child process is dealt with first.
      test::wait_exit_within(holder, std::chrono::seconds(0));
      FAIL() << "the lock holder did not take its lock: " << c.database;
    }
    // The clock starts once the marker file exists, so the holder's start-up time does not count
    // as waiting.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(c.query()) << c.database;
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the query really blocked; the result alone would also be right if
    // the lock had been ignored.
    EXPECT_GT(waited, std::chrono::milliseconds(800)) << c.database;
    EXPECT_EQ(test::wait_exit_within(holder, std::chrono::seconds(10)), 0);
  }
  // The update that had to wait was stored. The ids do not come in insertion order, since kodak
  // went in first.
  EXPECT_EQ(film.get_profile_ids(-1), (std::vector<std::string>{"fuji", "kodak"}));
}

TEST_F(StorageSharing, UserContainerHoldsTheRealStorages) {
  ::setenv("LUMIDREX_USER_LOCAL", (dir / "local").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  // Starts with no makers installed, so the storages found below depend on open_user installing
  // them.
  platform::set_profile_storage_makers({});
  // An id that would climb out of its parent folder is refused with code 605.
  EXPECT_EQ(platform::open_user("../escape", 0).error().value(), 605);
  {
    // A program's start-up: the makers are installed, the container holds the three storages.
    auto opened = platform::open_user("com.lumidrex.Test", 0);
    ASSERT_TRUE(opened) << opened.error().message();
    auto& writer = **opened;
    const auto& folder = writer.get_container_dir();
    ASSERT_TRUE(writer.get_camera_storage() && writer.get_film_storage() && writer.get_print_storage());
    EXPECT_EQ(writer.get_film_storage()->get_database_path(), folder + "/film_profiles_1_4.db");
    EXPECT_EQ(writer.get_print_storage()->get_database_path(), folder + "/print_profiles_1_4.db");
    EXPECT_EQ(writer.get_camera_storage()->get_database_path(), folder + "/camera_profile_1_4.db");
    EXPECT_FALSE(writer.get_film_storage()->is_read_only());
    auto p = film_record("stock", 1);
    // With true the path is relative to the container, as the record stores it; with false it can
    // be used directly on the file system, as the copy below does.
    p.local_path = writer.get_film_lut_file(p.id, true);
    fs::create_directories(writer.get_film_lut_dir(false));
    // The LUT file is in place before the record that names it is stored.
    fs::copy_file(std::string(PROFILE_FIXTURES_DIR) + "/film_bare.mlut", writer.get_film_lut_file(p.id, false));
    ASSERT_FALSE(writer.get_film_storage()->update_profile(p, false));
  }
  // The plug-in's mode: all three read-only.
  platform::User reader("com.lumidrex.Test", platform::profiles_read_only | platform::cameras_read_only);
  // Two flags cover three storages: profiles_read_only applies to film and print,
  // cameras_read_only to camera.
  EXPECT_TRUE(reader.get_film_storage()->is_read_only());
  EXPECT_TRUE(reader.get_print_storage()->is_read_only());
  EXPECT_TRUE(reader.get_camera_storage()->is_read_only());
  EXPECT_EQ(reader.get_film_storage()->get_profile_ids(-1), (std::vector<std::string>{"stock"}));
  // The file name is the decimal FNV-1a hash of the id, so the id itself does not appear in the
  // path.
  EXPECT_EQ(reader.get_film_storage()->get_profile("stock", -1)->local_path, "/LUTs/film/" + std::to_string(fnv1a64("stock")) + ".mlut");
  // The makers outlive the users in this test, so they are cleared here to keep them from reaching
  // a later test.
  platform::set_profile_storage_makers({});
  ::unsetenv("LUMIDREX_USER_LOCAL");
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace lumidrex
