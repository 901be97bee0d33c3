// The bundle route end to end: a bundle served by the loopback server is downloaded, merged
// into the container and installed into the three profile databases.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "BundleSupport.h"
#include "lumidrex/testing/ProfileFixtures.h"
#include "lumidrex/updater/BundleUpdatesManager.h"

namespace lumidrex::common::profile {
namespace {

using platform::LutFileKind;
using test::rejection;
using test::resolved;
namespace fixtures = test::fixtures;

// Prepares a user and the source files of a complete bundle: two film profiles, one print profile,
// two camera profiles and the camera references, plus two files that must not be installed. Each
// test builds an archive, in most cases from entries of sources, hands it to the manager and then
// reads the databases back with rows.
class BundleInstall : public test::BundleTest {
 protected:
  void SetUp() override {
    BundleTest::SetUp();
    user = *platform::User::create("container", 0);
    const auto png = fixtures::base64(fixtures::square_lut_png(2, fixtures::LutVariant::identity));
    // The print profile is made with this too. Revision 4 is the number that shows up in the
    // expected film and print rows.
    const auto film = [&](const std::string& id, const std::string& video) {
      return fixtures::lut_packet(LutFileKind::film,
                                  {{"nsid", id}, {"nsrevision", "4"}, {"nsisVideoEnabled", video}, {"nscaption", id}},
                                  {png, png});
    };
    // The vendor, model and format ids refer to the entries of references below; only the id and
    // the format vary.
    const auto camera = [&](const std::string& id, const std::string& format) {
      return fixtures::lut_packet(LutFileKind::camera,
                                  {{"nsid", id},
                                   {"nsrevision", "2"},
                                   {"nsvendor", "v"},
                                   {"nsmodel", "m"},
                                   {"nsformat", format},
                                   {"nsisVideoEnabled", "True"}},
                                  {png});
    };
    const nlohmann::json references = {
        {"camera_vendors", {{{"id", "v"}, {"name", "Vendor"}}}},
        {"camera_models", {{{"id", "m"}, {"name", "Model"}, {"vendor_id", "v"}}}},
        {"camera_formats", {{{"id", "log"}, {"vendor_id", "v"}}, {{"id", "raw"}, {"vendor_id", "v"}}}}};
    // A std::map, so entries lists the files in name order. Tests may change it before they call
    // entries.
    sources = {
        {"LUTs/film/film1.mlut", film("film-a", "True")},
        {"LUTs/film/film2.mlut", film("film-b", "False")},
        {"LUTs/print/print1.mlut", film("print-a", "True")},
        {"LUTs/camera/cam1.clut", camera("cam-a", "log")},
        {"LUTs/camera/cam2.clut", camera("cam-b", "raw")},
        {"LUTs/references.json", references.dump()},
        {"LUTs/film/cache/old.mlut", film("cached", "True")},  // in a subfolder: not installed
        {"LUTs/film/notes.txt", "not a profile"},
    };
  }

  // Entries of every source file but those named in leave_out, with no folder entries.
  nlohmann::json entries(const std::set<std::string>& leave_out = {}) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, data] : sources) {
      // Writes each file below input/ as it goes, so the archive gets the contents that sources
      // has at the time of the call.
      if (!leave_out.contains(name)) list.push_back({{"name", name}, {"source", input_file(name, data)}});
    }
    return list;
  }

  // The film folder must have been extracted first: with no files in it the subtraction would wrap
  // around.
  std::size_t lut_files(const std::string& kind) const {
    return test::file_names_in(container() / "LUTs" / kind).size() - (kind == "film" ? 1 : 0);  // notes.txt
  }

  std::shared_ptr<platform::User> user;
  std::map<std::string, std::string> sources;
};

// Covers the whole route: login, download with the token, extraction and installation. The archive
// also holds names that lead out of the container, by a parent path, by backslashes and by an
// absolute path, and a symbolic link; the installation must succeed without creating them.
TEST_F(BundleInstall, ServedBundleFillsTheDatabasesAndStaysInsideTheContainer) {
  auto list = entries();
  list.push_back({{"name", "../escape.txt"}, {"text", "x"}});
  list.push_back({{"name", "..\\..\\escape.txt"}, {"text", "x"}});
  list.push_back({{"name", (root / "absolute.txt").string()}, {"text", "x"}});
  list.push_back({{"name", "LUTs/film/link.mlut"}, {"symlink", "film1.mlut"}});
  make_bundle(server.files_dir() / kBundleFileName, list);
  // The server now asks for a bearer token, so the client logs in first and the manager is given
  // its access token.
  server.set_config({{"bearer_required", true}});
  auto client = make_client();
  resolved(client->login(false));

  BundleUpdatesManager manager(bundle_url(server.url("/files")), user, client->get_access_token());
  manager.set_download_options({5, 1, 5, server.ca_file()});
  auto download = manager.download({});
  test::wait_for(download);
  const auto path = resolved(download);
  auto install = manager.update_container(path);
  // update_container has finished by the time it returns, so the databases can be read without
  // waiting.
  ASSERT_TRUE(install.isFinished());
  resolved(install.then([] { return 0; }));

  // The columns are id, revision, published flag and path below the container. cache/old.mlut and
  // notes.txt give no row.
  EXPECT_EQ(rows("film_profiles_1_4.db"),
            (std::vector<std::string>{"film-a|4|1|/LUTs/film/film1.mlut", "film-b|4|1|/LUTs/film/film2.mlut"}));
  EXPECT_EQ(rows("print_profiles_1_4.db"), std::vector<std::string>{"print-a|4|1|/LUTs/print/print1.mlut"});
  EXPECT_EQ(rows("camera_profile_1_4.db"),
            (std::vector<std::string>{"cam-a|2|1|/LUTs/camera/cam1.clut", "cam-b|2|1|/LUTs/camera/cam2.clut"}));
  for (const auto& [kind, database] :
       {std::pair{"film", "film_profiles_1_4.db"}, std::pair{"print", "print_profiles_1_4.db"},
        std::pair{"camera", "camera_profile_1_4.db"}}) {
    // Two film, one print and two camera files: the row counts must match what was extracted, so
    // no profile is skipped.
    EXPECT_EQ(rows(database).size(), lut_files(kind)) << kind;
  }
  // The formats come from references.json; the sqlite3 tool reads them without going through the
  // storage classes.
  EXPECT_EQ(test::run_capture(
                {"sqlite3", (container() / "camera_profile_1_4.db").string(), "SELECT id FROM formats ORDER BY id;"}),
            "log\nraw\n");

  // The film records: impact 1.0 without "nsexpandImpact", two payloads, published whatever the file says.
  const auto film_b = user->get_film_storage()->get_profile("film-b", -1);
  ASSERT_TRUE(film_b);
  EXPECT_FLOAT_EQ(film_b->expand_impact, 1.0f);
  EXPECT_EQ(film_b->file_size, 2u);
  EXPECT_FALSE(film_b->is_video_enabled);
  EXPECT_TRUE(film_b->is_published);

  // Nothing outside the container; no download or extraction folder left.
  for (const auto& p : left_in_root()) {
    EXPECT_TRUE(p == "tmp" || p == "local" || p == "local/lumidrex" || p.starts_with("local/lumidrex/container")) << p;
  }
  // TMPDIR points to this folder during the test.
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  EXPECT_FALSE(std::filesystem::exists(container() / "LUTs" / "film" / "link.mlut"));
}

// A file without metadata sits among the camera profiles. Film and print profiles are installed
// all the same and stay, while the camera database gets no row at all, even for the readable cam1
// and cam2.
TEST_F(BundleInstall, UnreadableFileStopsTheInstallation) {
  sources["LUTs/camera/bad.mlut"] = "no metadata here";
  const auto bundle = input / "bundle.zip";
  make_bundle(bundle, entries());
  // The address plays no part, as update_container is given a local file.
  const BundleUpdatesManager manager("https://unused.example", user);
  const auto e = rejection(manager.update_container(bundle.string()));
  // The reader's Error, unchanged.
  const auto read = platform::read_clut_xmp((container() / "LUTs/camera/bad.mlut").string(), "", true);
  // The extracted file is still in the container after the failure, so reading it directly gives
  // the error to compare with.
  ASSERT_FALSE(read);
  EXPECT_EQ(e.value(), read.error().value());
  EXPECT_EQ(e.message(), read.error().message());
  EXPECT_EQ(rows("film_profiles_1_4.db").size(), 2u);
  EXPECT_EQ(rows("print_profiles_1_4.db").size(), 1u);
  EXPECT_TRUE(rows("camera_profile_1_4.db").empty());
  EXPECT_TRUE(std::filesystem::exists(bundle));  // not a downloaded file: left alone
}

TEST_F(BundleInstall, FailedExtractionRejectsWithItsErrorAndInstallsNothing) {
  // An error page stored as the bundle: the extraction's Error, before any profile is read.
  const auto page = input_file("page.html", "<html>404</html>");
  const BundleUpdatesManager manager("https://unused.example", user);
  const auto e = rejection(manager.update_container(page));
  EXPECT_EQ(e.value(), 400);
  EXPECT_EQ(e.message(), "Error opening archive: " + page);
  EXPECT_TRUE(rows("film_profiles_1_4.db").empty());
  EXPECT_TRUE(rows("camera_profile_1_4.db").empty());
}

// The references matter to the camera profiles: without the file the two film profiles are in, but
// no camera row is written.
TEST_F(BundleInstall, MissingReferencesReject) {
  const auto bundle = input / "bundle.zip";
  make_bundle(bundle, entries({"LUTs/references.json"}));
  const BundleUpdatesManager manager("https://unused.example", user);
  const auto e = rejection(manager.update_container(bundle.string()));
  EXPECT_EQ(e.value(), 400);
  EXPECT_EQ(rows("film_profiles_1_4.db").size(), 2u);
  EXPECT_TRUE(rows("camera_profile_1_4.db").empty());

  // Now the file exists but breaks off in the middle of the JSON, and the installation fails with
  // the same code.
  sources["LUTs/references.json"] = "{\"camera_vendors\": 3";
  make_bundle(bundle, entries());
  EXPECT_EQ(rejection(manager.update_container(bundle.string())).value(), 400);
}

// Without its only print file the archive has no LUTs/print folder, since entries adds none for
// folders.
TEST_F(BundleInstall, MissingPrintFolderIsReportedAndSkipped) {
  const auto bundle = input / "bundle.zip";
  make_bundle(bundle, entries({"LUTs/print/print1.mlut"}));
  const BundleUpdatesManager manager("https://unused.example", user);
  ::testing::internal::CaptureStderr();
  auto install = manager.update_container(bundle.string());
  // The installation runs inside update_container, so its message is already on stderr and the
  // capture can end before the future is examined.
  const auto err = ::testing::internal::GetCapturedStderr();
  resolved(install.then([] { return 0; }));
  EXPECT_NE(err.find("Error accessing directory: "), std::string::npos) << err;
  EXPECT_EQ(rows("film_profiles_1_4.db").size(), 2u);
  EXPECT_TRUE(rows("print_profiles_1_4.db").empty());
  EXPECT_EQ(rows("camera_profile_1_4.db").size(), 2u);
}

}  // namespace
}  // namespace lumidrex::common::profile
