// Which server profiles a check queues, for film and camera, with test mode off and on:
// one table of stored states and server records per kind, run through the managers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <optional>

#include "ManagerSupport.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/updater/CameraUpdatesManager.h"
#include "lumidrex/updater/UpdatesManager.h"

namespace lumidrex::network {
namespace {

using test::resolved;

constexpr int no = -1;  // not queued; else queued with is_published 0 or 1

struct Case {
  std::string id;
  std::optional<std::pair<std::int32_t, bool>> stored;  // revision, published
  bool file;                                            // the stored profile's file is there
  std::int32_t revision;                                // of the server's record
  bool published;
  bool video;
  int off;  // result with test mode off
  int on;   // with test mode on
};

// Server record and stored row of a case, for one kind.
template <class Profile>
Profile server_record(const Case& c, const std::string& url) {
  Profile p;
  p.id = c.id;
  p.url = url;
  p.revision = c.revision;
  p.is_published = c.published;
  p.is_video_enabled = c.video;
  return p;
}

class UpdateRules : public test::ManagerTest {
 protected:
  // Stores the rows and files of the cases, checks with a manager made with test mode off and
  // then on, and compares the queues with the table.
  template <class Manager, class Profile, class Store>
  void run_table(const std::vector<Case>& cases, const std::string& method, const nlohmann::json& references,
                 Store store) {
    std::vector<nlohmann::json> list;
    for (const auto& c : cases) {
      nlohmann::json record = server_record<Profile>(c, server.url("/files/x"));
      record["format_id"] = "fmt-" + c.id;
      record["vendor_id"] = "v";
      record["model_id"] = "m";
      list.push_back(record);
    }
    serve(method, list, references);
    for (const bool test_mode : {false, true}) {
      if (test_mode) ::setenv(kTestModeVariable, "", 1);
      // Files are there while the container opens; the missing ones go afterwards.
      auto probe = make_manager<Manager>();
      for (const auto& c : cases) {
        if (!c.stored) continue;
        auto row = server_record<Profile>(c, "");
        row.revision = c.stored->first;
        row.is_published = c.stored->second;
        row.local_path = probe->get_profile_file(c.id);
        store(*probe, row);
        const std::filesystem::path file = container().string() + row.local_path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "stored";
      }
      auto manager = make_manager<Manager>();
      for (const auto& c : cases) {
        if (c.stored && !c.file) std::filesystem::remove(container().string() + manager->get_profile_file(c.id));
      }
      const auto queue = resolved(manager->check_updates(false));
      std::map<std::string, int> got;
      for (const auto& p : queue) got[p.id] = p.is_published ? 1 : 0;
      for (const auto& c : cases) {
        const int expected = test_mode ? c.on : c.off;
        const int result = got.contains(c.id) ? got[c.id] : no;
        EXPECT_EQ(result, expected) << c.id << (test_mode ? " (test mode)" : "");
      }
    }
  }
};

TEST(UpdateDecision, StoredStateAgainstServerRecord) {
  ProfileInfoProtocol s;
  s.revision = 5;
  s.is_published = false;
  // Signed comparison of revisions.
  EXPECT_EQ(update_decision(s, StoredProfileState{-7, false, true}, false, UnstoredRule::queue_always), false);
  s.revision = -7;
  EXPECT_EQ(update_decision(s, StoredProfileState{5, false, true}, false, UnstoredRule::queue_always), std::nullopt);
}

TEST_F(UpdateRules, FilmAndPrint) {
  const std::vector<Case> cases = {
      {"new-pub", std::nullopt, false, 1, true, true, 1, 1},
      {"new-unpub", std::nullopt, false, 1, false, true, 0, 1},
      {"no-video", std::nullopt, false, 1, true, false, no, no},
      {"no-video-older", {{1, true}}, true, 2, true, false, no, no},
      {"newer", {{1, true}}, true, 2, true, true, 1, 1},
      {"newer-unpub", {{1, false}}, true, 2, false, true, 0, 1},
      {"newer-signed", {{-3, true}}, true, 2, true, true, 1, 1},
      {"older", {{3, true}}, true, 2, true, true, no, no},
      {"same", {{2, true}}, true, 2, true, true, no, no},
      {"withdrawn", {{2, true}}, true, 2, false, true, 0, 1},
      {"republished", {{2, false}}, true, 2, true, true, 1, 1},
      {"both-unpub", {{2, false}}, true, 2, false, true, no, 1},
      {"file-gone", {{2, true}}, false, 2, true, true, 1, 1},
      {"file-gone-unpub", {{2, false}}, false, 2, false, true, 0, 0},
  };
  run_table<film::UpdatesManager, common::profile::ProfileInfo>(
      cases, "get-film-profile-list", nlohmann::json::object(),
      [](film::UpdatesManager& m, const common::profile::ProfileInfo& row) {
        ASSERT_FALSE(m.get_storage()->update_profile(row, true));
      });
  // A stored profile whose file is gone is logged with its path.
  EXPECT_NE(log_since_start().find("UpdatesManager profile: " + container().string() + "/LUTs/film/" +
                                   std::to_string(fnv1a64("file-gone")) + ".mlut error: "),
            std::string::npos);
}

TEST_F(UpdateRules, Camera) {
  const std::vector<Case> cases = {
      {"new-pub", std::nullopt, false, 1, true, true, 1, 1},
      {"new-unpub", std::nullopt, false, 1, false, true, no, 1},
      {"no-video", std::nullopt, false, 1, true, false, no, no},
      {"newer", {{1, true}}, true, 2, true, true, 1, 1},
      {"older", {{3, true}}, true, 2, true, true, no, no},
      {"same", {{2, true}}, true, 2, true, true, no, no},
      {"withdrawn", {{2, true}}, true, 2, false, true, 0, 1},
      // Stored unpublished: not found unless in test mode.
      {"stored-unpub", {{2, false}}, true, 2, false, true, no, 1},
      {"stored-unpub-republished", {{2, false}}, true, 2, true, true, 1, 1},
      {"file-gone", {{2, true}}, false, 2, true, true, 1, 1},
      {"file-gone-unpub", {{2, false}}, false, 2, false, true, no, 0},
  };
  nlohmann::json references = {{"camera_vendors", {{{"id", "v"}, {"name", "Vendor"}}}},
                               {"camera_models", {{{"id", "m"}, {"name", "Model"}, {"vendor_id", "v"}}}},
                               {"camera_formats", nlohmann::json::array()}};
  for (const auto& c : cases) references["camera_formats"].push_back({{"id", "fmt-" + c.id}, {"vendor_id", "v"}});
  run_table<camera::UpdatesManager, camera::ProfileInfo>(cases, "get-camera-profile-list", references,
                                                         [](camera::UpdatesManager& m, camera::ProfileInfo row) {
                                                           row.vendor_id = "v";
                                                           row.model_id = "m";
                                                           row.format_id = "fmt-" + row.id;
                                                           ASSERT_FALSE(m.get_storage()->update_profile(row));
                                                         });
  // Nothing is logged about missing camera files (the log is shared with tests running alongside).
  EXPECT_EQ(log_since_start().find("UpdatesManager profile: " + container().string()), std::string::npos);
}

}  // namespace
}  // namespace lumidrex::network
