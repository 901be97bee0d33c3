// The camera update manager against the loopback server.
#include "lumidrex/updater/CameraUpdatesManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ManagerSupport.h"

namespace lumidrex::network {
namespace {

using test::EventLog;
using test::rejection;
using test::resolved;

// FNV-1a 64 of "cam-a", worked out with Python.
constexpr const char* kCamA = "16731144446719288406";

// One entry of the served profile list. Only id, URL, format and the published flag vary; the
// revision stays 2, so a withdrawn profile differs from the stored one in its flag alone.
nlohmann::json listed_camera(const std::string& id, const std::string& url, const std::string& format,
                             bool published = true) {
  return {{"id", id},
          {"caption", "Camera " + id},
          {"url", url},
          {"revision", 2},
          {"file_size", 9},
          {"is_published", published},
          {"vendor_id", "v"},
          {"model_id", "m"},
          {"format_id", format},
          {"is_video_enabled", true}};
}

// Served together with each list. The ids v, m, log and raw are the ones listed_camera refers to.
const nlohmann::json kReferences = {
    {"camera_vendors", {{{"id", "v"}, {"name", "Vendor"}}}},
    {"camera_models", {{{"id", "m"}, {"name", "Model"}, {"vendor_id", "v"}, {"formats", {"log", "raw"}}}}},
    {"camera_formats", {{{"id", "log"}, {"vendor_id", "v"}}, {{"id", "raw"}, {"vendor_id", "v"}}}}};

using CameraUpdates = test::ManagerTest;

// Follows one profile from the server's list to its row and file, then lets the server withdraw
// it. Both listed cameras share one file, and cam-b is kept out of the queue by its flag.
TEST_F(CameraUpdates, ReferencesRowsAndFiles) {
  std::ofstream(server.files_dir() / "a.clut") << "camera A";
  serve("get-camera-profile-list",
        {listed_camera("cam-a", server.url("/files/a.clut"), "log"),
         listed_camera("cam-b", server.url("/files/a.clut"), "raw", false)},
        kReferences);
  auto manager = make_manager<camera::UpdatesManager>();
  const auto list = resolved(manager->check_updates(true));
  ASSERT_EQ(list.size(), 1u);  // cam-b is new and unpublished
  EXPECT_EQ(list[0].id, "cam-a");
  EXPECT_EQ(list[0].format_id, "log");
  // References first, then the list.
  const auto rpc = server.rpc_requests();
  // With fewer requests, rpc.size() - 2 below would wrap around.
  ASSERT_GE(rpc.size(), 2u);
  EXPECT_EQ(rpc[rpc.size() - 2]["method"], "get-camera-references");
  EXPECT_EQ(rpc.back()["method"], "get-camera-profile-list");

  EventLog log;
  update(*manager, log);
  // The local file is named after the hash of the id, kCamA, and not after a.clut in the URL.
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"started cam-a", std::string("fetched cam-a /LUTs/camera/") + kCamA + ".clut",
                                      "complete"}));
  EXPECT_EQ(rows("camera_profile_1_4.db"),
            std::vector<std::string>{std::string("cam-a|2|1|/LUTs/camera/") + kCamA + ".clut"});
  EXPECT_EQ(read_file(container() / "LUTs" / "camera" / (std::string(kCamA) + ".clut")).value_or(""), "camera A");
  const auto stored = manager->get_storage()->get_profile("cam-a", -1);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->model_id, "m");
  EXPECT_EQ(stored->format_id, "log");
  EXPECT_EQ(manager->get_storage()->get_vendors().size(), 1u);  // published with its profile

  // Withdrawn by the server: queued once and stored unpublished, then no longer queued.
  serve("get-camera-profile-list", {listed_camera("cam-a", server.url("/files/a.clut"), "log", false)}, kReferences);
  const auto withdrawn = resolved(manager->check_updates(false));
  // Same id and revision as the stored row; the changed flag is enough to queue it.
  ASSERT_EQ(withdrawn.size(), 1u);
  EXPECT_FALSE(withdrawn[0].is_published);
  EventLog second;
  update(*manager, second);
  // Only the published flag goes from 1 to 0; revision and path stay.
  EXPECT_EQ(rows("camera_profile_1_4.db"),
            std::vector<std::string>{std::string("cam-a|2|0|/LUTs/camera/") + kCamA + ".clut"});
  // The row now agrees with the server's list, so nothing is left to do.
  EXPECT_TRUE(resolved(manager->check_updates(false)).empty());
}

// The check updates the references before it asks for the list. When that fails, it must end
// there, without a list request and with the earlier queue intact.
TEST_F(CameraUpdates, FailedReferenceUpdateEndsTheCheck) {
  serve("get-camera-profile-list", {listed_camera("cam-a", server.url("/files/a.clut"), "log")}, kReferences);
  auto manager = make_manager<camera::UpdatesManager>();
  // This first check succeeds, so there is a database to replace and a queue of one entry to keep.
  resolved(manager->check_updates(false));
  // The database cannot be written any more: a folder stands in its place.
  const auto database = container() / "camera_profile_1_4.db";
  std::filesystem::remove(database);
  std::filesystem::create_directory(database);
  // Counted before the failing check, to show below that no further list request was made.
  const auto requests = server.rpc_requests("get-camera-profile-list").size();
  const auto e = rejection(manager->check_updates(false));
  EXPECT_EQ(e.value(), 400);
  EXPECT_EQ(server.rpc_requests("get-camera-profile-list").size(), requests);
  EXPECT_EQ(manager->get_updates().size(), 1u);  // the previous queue stays
}

}  // namespace
}  // namespace lumidrex::network
