/*
 * Follows a User container from its id to its folder, file names, preferences and storages. The
 * constructor does most of the work: it checks the id, creates or tightens the folder and calls
 * the registered makers, so the tests set environment, folders and makers before building a User.
 * Fake storages append to one shared event list, which shows the order of making and dropping.
 * Where the constructor reports trouble in the log, a test notes the log's length beforehand and
 * searches only the text added after it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <stdexcept>

#include "lumidrex/testing/ContainerEnv.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/User.h"

// Stand-ins for the profile library's storages: they record how the container made them.
namespace lumidrex::platform {
// A function-local static is built on first use, so the list is ready whenever a storage first
// records something. All three kinds share it, which is what makes their relative order visible.
std::vector<std::string>& storage_events() {
  static std::vector<std::string> events;
  return events;
}
struct FakeStorage {
  FakeStorage(std::string kind_, std::string dir_, bool read_only_)
      : kind(std::move(kind_)), dir(std::move(dir_)), read_only(read_only_) {
    // Reads the member, because kind_ has already been moved from.
    storage_events().push_back("make " + kind);
  }
  ~FakeStorage() { storage_events().push_back("drop " + kind); }
  std::string kind, dir;
  bool read_only;
};
namespace camera {
class ProfileStorage : public FakeStorage {
  using FakeStorage::FakeStorage;
};
}  // namespace camera
namespace film {
class ProfileStorage : public FakeStorage {
  using FakeStorage::FakeStorage;
};
}  // namespace film
namespace print {
class ProfileStorage : public FakeStorage {
  using FakeStorage::FakeStorage;
};
}  // namespace print
}  // namespace lumidrex::platform

namespace lumidrex {
namespace {

using platform::User;

// A log that cannot be read counts as empty, so its size is 0 and a later substr(before) covers
// the whole text.
std::string log_text() {
  auto text = read_file(log_path());
  return text ? *text : std::string();
}


class UserTest : public test::ContainerTest {
 protected:
  // The makers and the event list belong to the whole process, not to the fixture. Without this
  // reset, makers from one test would also run in the next, and
  // WithoutMakersTheContainerHoldsNoStoragesAndSaysSo would depend on test order.
  void TearDown() override {
    platform::set_profile_storage_makers({});
    platform::storage_events().clear();
    ContainerTest::TearDown();
  }
};

TEST_F(UserTest, FoldersUnderUserLocal) {
  const auto user = std::make_shared<User>("com.lumidrex.EmulsionFx", 0);
  const std::string dir = (local / "lumidrex" / "com.lumidrex.EmulsionFx").string();
  EXPECT_EQ(user->get_container_id(), "com.lumidrex.EmulsionFx");
  EXPECT_EQ(user->get_container_dir(), dir);
  EXPECT_EQ(user->get_preferences_path(), dir + "/preferences.json");

  // Passing true leaves out the container folder but keeps the leading slash, so dir +
  // "/LUTs/film" rebuilds the full path by plain joining.
  const std::pair<std::string, std::string> folders[] = {
      {user->get_camera_lut_dir(false), dir + "/LUTs/camera"},
      {user->get_camera_lut_dir(true), "/LUTs/camera"},
      {user->get_film_lut_dir(false), dir + "/LUTs/film"},
      {user->get_film_lut_dir(true), "/LUTs/film"},
      {user->get_print_lut_dir(false), dir + "/LUTs/print"},
      {user->get_print_lut_dir(true), "/LUTs/print"},
      // Cache folders are always absolute.
      {user->get_camera_lut_cache_dir(true), dir + "/LUTs/camera/cache"},
      {user->get_film_lut_cache_dir(true), dir + "/LUTs/film/cache"},
      {user->get_print_lut_cache_dir(false), dir + "/LUTs/print/cache"},
  };
  for (const auto& [got, want] : folders) EXPECT_EQ(got, want);

  // The container folder exists, private to the user.
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(UserTest, LooseContainerFolderIsTightenedAForeignOneRefused) {
  const auto dir = local / "lumidrex" / "shared";
  std::filesystem::create_directories(dir);
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  // Construction alone has to bring 0777 down to 0700; no other call comes before the stat.
  User user("shared", 0);
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The result is an error code, so false means the preference was stored.
  EXPECT_FALSE(user.set_preference("v", "k"));

  if (::geteuid() != 0) GTEST_SKIP() << "folders of another user need root";
  const auto before = log_text().size();
  const auto foreign = local / "lumidrex" / "foreign";
  std::filesystem::create_directories(foreign);
  ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  // A foreign folder does not make the constructor throw. The refusal shows in the log and then as
  // 605 from set_preference, which must leave no file behind.
  User intruded("foreign", 0);
  EXPECT_NE(log_text().substr(before).find("UserWin container storage " + foreign.string() +
                                           " could not be created: owned by another user"),
            std::string::npos);
  EXPECT_EQ(intruded.set_preference("v", "k").value(), 605);
  EXPECT_FALSE(std::filesystem::exists(foreign / "preferences.json"));
}

TEST_F(UserTest, FallsBackToXdgDataHomeWhenUserLocalIsEmpty) {
  ::setenv("LUMIDREX_USER_LOCAL", "", 1);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  // The folder is settled during construction, so XDG_DATA_HOME can be unset right after this line
  // without changing the paths checked below.
  const User user("ofx.id", 0);
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(user.get_container_dir(), (root / "data" / "lumidrex" / "ofx.id").string());
  EXPECT_TRUE(std::filesystem::is_directory(user.get_container_dir()));
}

TEST_F(UserTest, LutFileNamesAgainstIndependentFnv1a) {
  const User user("files", 0);
  // The file name is a hash in decimal digits, so an id may hold spaces, separators or non-ASCII
  // text without shaping the path: "a/b\\c" adds no folder. The empty id hashes to the FNV offset
  // basis, giving 14695981039346656037.mlut.
  const std::vector<std::string> ids = {"", "kodak-5207", "Fuji Eterna 250D", "ünïcødé", "a/b\\c"};
  // os.fsencode turns the decoded argument back into its original bytes, so "ü" is hashed as two
  // UTF-8 bytes, not as one character.
  std::string script =
      "import os, sys\n"
      "for s in sys.argv[1:]:\n"
      "    h = 0xcbf29ce484222325\n"
      "    for b in os.fsencode(s):\n"
      "        h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF\n"
      "    print(h)\n";
  std::vector<std::string> args = {test::python(), "-c", script};
  args.insert(args.end(), ids.begin(), ids.end());
  std::istringstream reference(test::run_capture(args));
  for (const auto& id : ids) {
    std::string hash;
    // The script prints one hash per argument in order, so each line read belongs to the current
    // id.
    ASSERT_TRUE(std::getline(reference, hash)) << id;
    const auto dir = user.get_container_dir();
    EXPECT_EQ(user.get_film_lut_file(id, false), dir + "/LUTs/film/" + hash + ".mlut");
    EXPECT_EQ(user.get_print_lut_file(id, false), dir + "/LUTs/print/" + hash + ".mlut");
    EXPECT_EQ(user.get_camera_lut_file(id, false), dir + "/LUTs/camera/" + hash + ".clut");
    EXPECT_EQ(user.get_film_lut_file(id, true), "/LUTs/film/" + hash + ".mlut");
    EXPECT_EQ(user.get_camera_lut_file(id, true), "/LUTs/camera/" + hash + ".clut");
  }
}

TEST_F(UserTest, NamesAndOsVersionAgainstPython) {
  const User user("names", 0);
  // The display name is the part of the account's comment field before the first comma, or the
  // login name if that part is empty: "Operator,Room 1" gives "Operator". The lookup goes by the
  // effective user id.
  const auto reference = test::run_capture(
      {test::python(), "-c",
       "import os, pwd, socket\n"
       "p = pwd.getpwuid(os.geteuid())\n"
       "print(p.pw_name)\n"
       "print(p.pw_gecos.split(',')[0] or p.pw_name)\n"
       "print(socket.gethostname())\n"
       "u = os.uname()\n"
       "print(u.sysname + ' ' + u.release)\n"});
  std::istringstream lines(reference);
  std::string name, display, host, os;
  // Must read in the order the script prints.
  std::getline(lines, name);
  std::getline(lines, display);
  std::getline(lines, host);
  std::getline(lines, os);
  EXPECT_EQ(user.get_user_name(), name);
  EXPECT_EQ(user.get_user_display_name(), display);
  EXPECT_EQ(user.get_computer_name(), host);
  EXPECT_EQ(user.get_os_version(), os);
}

TEST_F(UserTest, TraversalIdsAreRefusedBeforeTheyBecomePaths) {
  // An id becomes a folder name and also appears in log lines, so separators, dots that climb and
  // control characters are all refused; a newline would begin a log line of its own. The length 3
  // keeps the NUL inside "a\0b", which would otherwise arrive as the valid id "a".
  const std::string refused[] = {"", ".", "..", "../escape", "a/b", "/abs", "a\\b", "x..y", std::string("a\0b", 3),
                                 "id\n[2020-01-01 00:00:00 GMT] ERROR : forged", "a\rb", "tab\tid", "del\x7f"};
  for (const auto& id : refused) {
    // The three ways in must agree: create returns the error, check_container_id returns the code,
    // and the constructor, having no return value, throws.
    const auto made = User::create(id, 0);
    ASSERT_FALSE(made) << id;
    EXPECT_EQ(made.error().value(), 605) << id;
    EXPECT_EQ(platform::check_container_id(id).value(), 605) << id;
    EXPECT_THROW(User(id, 0), std::invalid_argument) << id;
  }
  // Nothing was created, not even the common parent folder.
  EXPECT_FALSE(std::filesystem::exists(local));
  EXPECT_FALSE(std::filesystem::exists(root / "escape"));

  // Single dots, hyphens, underscores, digits and capitals are allowed. The tag in the middle
  // leaves no trace in the folder name.
  const auto good = User::create("com.maker.Fx-1_2", "tag", 0);
  ASSERT_TRUE(good);
  EXPECT_EQ((*good)->get_container_dir(), (local / "lumidrex" / "com.maker.Fx-1_2").string());
}

TEST_F(UserTest, WithoutMakersTheContainerHoldsNoStoragesAndSaysSo) {
  const auto before = log_text().size();
  const User user("bare", 0);
  EXPECT_EQ(user.get_camera_storage(), nullptr);
  EXPECT_EQ(user.get_film_storage(), nullptr);
  EXPECT_EQ(user.get_print_storage(), nullptr);
  EXPECT_NE(log_text().substr(before).find("ERROR :  **** platform::User Error: container bare holds no camera, film, "
                                           "print profile storage"),
            std::string::npos);

  platform::ProfileStorageMakers makers;
  // With only the camera maker set, the message must shrink to the kinds still lacking, film and
  // print.
  makers.camera = [](const std::string& dir, bool ro) { return std::make_shared<platform::camera::ProfileStorage>("camera", dir, ro); };
  platform::set_profile_storage_makers(makers);
  const auto after_camera = log_text().size();
  const User partial("partial", 0);
  EXPECT_NE(log_text().substr(after_camera).find("container partial holds no film, print profile storage"),
            std::string::npos);
}

TEST_F(UserTest, StoragesAreMadeInOrderWithTheirReadOnlyFlags) {
  platform::ProfileStorageMakers makers;
  makers.camera = [](const std::string& dir, bool ro) { return std::make_shared<platform::camera::ProfileStorage>("camera", dir, ro); };
  makers.film = [](const std::string& dir, bool ro) { return std::make_shared<platform::film::ProfileStorage>("film", dir, ro); };
  makers.print = [](const std::string& dir, bool ro) { return std::make_shared<platform::print::ProfileStorage>("print", dir, ro); };
  platform::set_profile_storage_makers(makers);

  struct Case {
    int mode;
    bool camera_ro, profiles_ro, prefs_ro;
  };
  // The mode is a set of flags that combine with |. profiles_read_only governs film and print
  // together, while cameras and preferences each have their own flag.
  const Case cases[] = {
      {0, false, false, false},
      {platform::profiles_read_only, false, true, false},
      {platform::cameras_read_only, true, false, false},
      {platform::preferences_read_only | platform::profiles_read_only | platform::cameras_read_only, true, true, true},
  };
  for (const auto& c : cases) {
    // Events pile up across rounds, so each case starts from an empty list.
    platform::storage_events().clear();
    {
      // The only lasting owner lives in this inner scope, so the container and its storages are
      // gone, and their drops recorded, before the lists are compared.
      const auto user = std::make_shared<User>("modes", c.mode);
      ASSERT_NE(user->get_camera_storage(), nullptr);
      EXPECT_EQ(user->get_camera_storage()->read_only, c.camera_ro) << c.mode;
      EXPECT_EQ(user->get_film_storage()->read_only, c.profiles_ro) << c.mode;
      EXPECT_EQ(user->get_print_storage()->read_only, c.profiles_ro) << c.mode;
      EXPECT_EQ(user->get_film_storage()->dir, user->get_container_dir());
      EXPECT_EQ(user->get_camera_storage()->dir, user->get_container_dir());
      // 604 here means read-only preferences, unlike the 605 of a folder that cannot be used; 0 is
      // success.
      EXPECT_EQ(user->set_preference("v", "k").value(), c.prefs_ro ? 604 : 0) << c.mode;
    }
    // Dropping is not the reverse of making: the camera goes first, then print, then film.
    // Reordering how User holds or releases its storages can break this.
    const std::vector<std::string> expected = {"make camera", "make film",  "make print",
                                               "drop camera", "drop print", "drop film"};
    EXPECT_EQ(platform::storage_events(), expected) << c.mode;
  }
}

}  // namespace
}  // namespace lumidrex
