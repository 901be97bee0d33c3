// The film and print update managers against the loopback server.
#include "lumidrex/updater/UpdatesManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <memory>

#include "ManagerSupport.h"

namespace lumidrex::network {
namespace {

using test::EventLog;
using test::listed_film;
using test::rejection;
using test::resolved;
using ProfileInfo = common::profile::ProfileInfo;

using test::kF1;
using test::kF2;

// Each test lists profiles in a served reply, runs a check to fill the queue, then an update to
// download it, and compares events, database rows and files. The ids f1 and f2 fix the file names,
// since a stored file is named by the decimal hash of its id and not by the name in its address.
class FilmUpdates : public test::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // Both texts are nine bytes long, the default file_size of listed_film, so the announced size
    // agrees with what the server sends.
    std::ofstream(server.files_dir() / "a.mlut") << "profile A";
    std::ofstream(server.files_dir() / "b.mlut") << "profile B";
  }

  // Ids and published flags of a queue.
  static std::vector<std::string> queued(const std::vector<ProfileInfo>& list) {
    std::vector<std::string> out;
    // A published f1 gives "f1+", an unpublished f2 gives "f2-".
    for (const auto& p : list) out.push_back(p.id + (p.is_published ? "+" : "-"));
    return out;
  }

  // Check and update of one kind: rows, file names and contents, events.
  template <class Manager>
  void check_and_update(const std::string& method, const std::string& database, const std::string& kind) {
    // f1 is published, f2 is not, and f3 has is_video_enabled false. Only f3 must stay out of the
    // queue; an unpublished profile is still queued and keeps its flag.
    serve(method, {listed_film("f1", server.url("/files/a.mlut"), 3, true),
                   listed_film("f2", server.url("/files/b.mlut"), 1, false),
                   listed_film("f3", server.url("/files/a.mlut"), 1, true, false)});
    auto manager = make_manager<Manager>();
    const auto list = resolved(manager->check_updates(false));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, "f1");
    EXPECT_TRUE(list[0].is_published);
    EXPECT_EQ(list[1].id, "f2");
    EXPECT_FALSE(list[1].is_published);

    // Each row is in the database by the time fetched is raised.
    EventLog log;
    std::vector<std::int32_t> revisions_at_fetched;
    auto storage = manager->get_storage();
    auto record = manager->update([&](FetchRecord& r) {
      log.attach(r);
      // This handler takes the place of the one log.attach has just set, which is why the expected
      // lines below hold no "fetched" entries.
      r.on_fetched([&](const ProfileInfoProtocol& p) {
        revisions_at_fetched.push_back(storage->get_profile(p.id, -1).value_or(ProfileInfo()).revision);
      });
    });
    // The job fills log and revisions_at_fetched through references, so both are read only after
    // completion.
    test::wait_for(record->completion());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"started f1", "started f2", "complete"}));
    EXPECT_EQ(revisions_at_fetched, (std::vector<std::int32_t>{3, 1}));
    EXPECT_EQ(manager->running_updates(), 0u);

    // Rows hold the path relative to the container with a leading slash, for example "/LUTs/film/"
    // + kF1 + ".mlut", though the server delivered the file as a.mlut.
    const auto dir = "/LUTs/" + kind + "/";
    EXPECT_EQ(rows(database),
              (std::vector<std::string>{"f1|3|1|" + dir + kF1 + ".mlut", "f2|1|0|" + dir + kF2 + ".mlut"}));
    const auto folder = manager->get_user()->get_container_dir() + dir;
    EXPECT_EQ(test::file_names_in(folder),
              (std::vector<std::string>{std::string(kF1) + ".mlut", std::string(kF2) + ".mlut"}));
    // The content of f2 shows that the two downloads did not end up in each other's files.
    EXPECT_EQ(read_file(folder + kF2 + ".mlut").value_or(""), "profile B");
    // get_profile_file gives the path relative to the container, while get_profiles_folder gives
    // the full folder without the trailing slash.
    EXPECT_EQ(manager->get_profile_file("f1"), dir + kF1 + ".mlut");
    EXPECT_EQ(manager->get_profiles_folder() + "/", folder);

    // Nothing changed: the next check queues nothing.
    EXPECT_TRUE(resolved(manager->check_updates(false)).empty());
  }
};

// Both kinds run in one container with the same ids, so the test also shows that they keep
// separate databases and folders.
TEST_F(FilmUpdates, RowsAndFilesOfFilmAndPrint) {
  check_and_update<film::UpdatesManager>("get-film-profile-list", "film_profiles_1_4.db", "film");
  check_and_update<print::UpdatesManager>("get-print-profile-list", "print_profiles_1_4.db", "print");
  EXPECT_NE(log_since_start().find(" *** Test mode is: OFF"), std::string::npos);
}

TEST_F(FilmUpdates, FailedUpdateKeepsTheOldRevision) {
  serve("get-film-profile-list", {listed_film("f1", server.url("/files/a.mlut"), 1)});
  auto manager = make_manager<film::UpdatesManager>(1);
  resolved(manager->check_updates(false));
  EventLog first;
  update(*manager, first);
  // The name depends on the id alone, so revision 2 is aimed at the very file that revision 1
  // occupies.
  const auto file = container() / "LUTs" / "film" / (std::string(kF1) + ".mlut");
  ASSERT_EQ(read_file(file).value_or(""), "profile A");

  // Revision 2 breaks off half way, then times out: revision 1 stays, file and row.
  slow_seconds = 4;
  // The second pass works only because the first failure left the row at revision 1: the listed
  // revision 2 still counts as new and is queued again.
  for (const auto* route : {"/truncated/b.mlut", "/slow/b.mlut"}) {
    serve("get-film-profile-list", {listed_film("f1", server.url(route), 2)});
    EXPECT_EQ(queued(resolved(manager->check_updates(false))), std::vector<std::string>{"f1+"});
    EventLog log;
    update(*manager, log);
    const auto lines = log.lines();
    // A transfer that breaks off or times out reports two errors, 400 and then 403, where a
    // missing file reports 403 alone.
    ASSERT_EQ(lines.size(), 4u) << route;
    EXPECT_TRUE(lines[1].starts_with("error 400 ")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("error 403 ")) << lines[2];
    EXPECT_EQ(read_file(file).value_or(""), "profile A");
    EXPECT_EQ(rows("film_profiles_1_4.db"),
              std::vector<std::string>{std::string("f1|1|1|/LUTs/film/") + kF1 + ".mlut"});
  }

  // Once the server delivers, revision 2 replaces it.
  serve("get-film-profile-list", {listed_film("f1", server.url("/files/b.mlut"), 2)});
  resolved(manager->check_updates(false));
  EventLog last;
  update(*manager, last);
  // Same path, new content, and the one row moves from revision 1 to 2 instead of a second row
  // being added.
  EXPECT_EQ(read_file(file).value_or(""), "profile B");
  EXPECT_EQ(rows("film_profiles_1_4.db"), std::vector<std::string>{std::string("f1|2|1|/LUTs/film/") + kF1 + ".mlut"});
}

// The middle profile fails so that the test shows a failure neither stops the ones after it nor
// holds back "complete". Three starts, two fetches, one error and the final line make seven.
TEST_F(FilmUpdates, EventOrderOverMixedResults) {
  serve("get-film-profile-list",
        {listed_film("f1", server.url("/files/a.mlut"), 1), listed_film("f2", server.url("/files/missing.mlut"), 1),
         listed_film("f3", server.url("/files/b.mlut"), 1)});
  auto manager = make_manager<film::UpdatesManager>();
  resolved(manager->check_updates(false));
  EventLog log;
  update(*manager, log);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "started f1");
  // The first 11 characters are "fetched f1 " with its trailing space; the local path after them
  // is not compared.
  EXPECT_EQ(lines[1].substr(0, 11), "fetched f1 ");
  EXPECT_EQ(lines[2], "started f2");
  EXPECT_EQ(lines[3],
            "error 403 Lumidrex error: Resource " + server.url("/files/missing.mlut") + " could not be retrieved...");
  EXPECT_EQ(lines[4], "started f3");
  EXPECT_EQ(lines[5].substr(0, 11), "fetched f3 ");
  EXPECT_EQ(lines[6], "complete");
  // Progress: announced total 3 x 9 bytes, 9 + 9 (the 404 page) + 9 received.
  EXPECT_EQ(log.progress().back(), (EventLog::Progress{27, 27, 3, 1}));  // f3 is not done at its last block
  // f1 and f3 have rows; the failed f2 leaves none.
  EXPECT_EQ(rows("film_profiles_1_4.db").size(), 2u);
}

TEST_F(FilmUpdates, FailedCheckKeepsTheQueue) {
  serve("get-film-profile-list", {listed_film("f1", server.url("/files/a.mlut"))});
  auto manager = make_manager<film::UpdatesManager>();
  resolved(manager->check_updates(false));
  server.set_config(test::replies("get-film-profile-list",
                                  {test::reply({{"error", {{"code", -32000}, {"message", "Server busy"}}}})}));
  // The server's own code and message reach the caller unchanged.
  const auto e = rejection(manager->check_updates(false));
  EXPECT_EQ(e.value(), -32000);
  EXPECT_EQ(e.message(), "Server busy");
  // Only a check that succeeds replaces the queue. A successful check with an empty list does
  // clear it, as ProfileNoLongerQueuedIsNeitherWrittenNorReported relies on.
  EXPECT_EQ(queued(manager->get_updates()), std::vector<std::string>{"f1+"});

  // A login that fails rejects with its Error before any list is asked for.
  auto refused = std::make_unique<film::UpdatesManager>(server.url(), "bad/id", test::client_key_text(), "n", "", 5);
  EXPECT_EQ(rejection(refused->check_updates(true)).value(), 605);
}

TEST_F(FilmUpdates, EmptyListAndEmptyQueue) {
  serve("get-film-profile-list", {});
  auto manager = make_manager<film::UpdatesManager>();
  // Passing true goes with exactly one set-user-info request, counted on the next line.
  EXPECT_TRUE(resolved(manager->check_updates(true)).empty());
  EXPECT_EQ(server.rpc_requests("set-user-info").size(), 1u);
  EventLog log;
  update(*manager, log);
  // An empty queue still raises "complete", so a caller can wait for the job without looking at
  // the queue first.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"complete"});
  EXPECT_TRUE(log.progress().empty());
}

TEST_F(FilmUpdates, ProfileNoLongerQueuedIsNeitherWrittenNorReported) {
  serve("get-film-profile-list", {listed_film("f1", server.url("/slow/a.mlut"))});
  auto manager = make_manager<film::UpdatesManager>();
  resolved(manager->check_updates(false));
  // Shared with the job, which may still report after a failed wait has ended the test.
  const auto started = std::make_shared<std::promise<void>>();
  // The future is taken before the update starts, so the wait below cannot miss the signal.
  auto started_future = started->get_future();
  EventLog log;
  auto record = manager->update([&](FetchRecord& r) {
    log.attach(r);
    // This replaces the log's own started handler, so "started f1" is missing from the expected
    // lines although the download did start. set_value may run only once per promise, which holds
    // because a single profile is queued.
    r.on_started([started](const ProfileInfoProtocol&) { started->set_value(); });
  });
  if (!test::finished_within(started_future)) {
    test::wait_for(record->completion());  // the job reports to log no more
    FAIL() << "the download never started";
  }
  // A check in between empties the queue while the file is on its way.
  serve("get-film-profile-list", {});
  EXPECT_TRUE(resolved(manager->check_updates(false)).empty());
  test::wait_for(record->completion());
  // Neither "fetched" nor "error" may appear: a profile dropped from the queue during its download
  // is passed over silently.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"complete"});
  EXPECT_TRUE(rows("film_profiles_1_4.db").empty());
}

TEST_F(FilmUpdates, JobOutlivesItsManager) {
  serve("get-film-profile-list", {listed_film("f1", server.url("/slow/a.mlut"))});
  auto manager = make_manager<film::UpdatesManager>();
  resolved(manager->check_updates(false));
  EventLog log;
  auto record = manager->update(log.attacher());
  // The slow route keeps the download going while the manager is destroyed, so the job must itself
  // hold what it needs to store the file and row. The log has to outlive the job, hence the wait
  // before the test ends.
  manager.reset();
  test::wait_for(record->completion());
  EXPECT_EQ(log.lines().back(), "complete");
  EXPECT_EQ(rows("film_profiles_1_4.db"), std::vector<std::string>{std::string("f1|1|1|/LUTs/film/") + kF1 + ".mlut"});
}

}  // namespace
}  // namespace lumidrex::network
