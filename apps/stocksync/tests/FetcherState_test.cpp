// The fetcher state store against the loopback profile server, without windows.
#include "lumidrex/stocksync/FetcherState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "Recorder.h"
#include "Scenario.h"
#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/User.h"
#include "lumidrex/updater/ProfilesManager.h"

namespace lumidrex::platform::fetcher {
namespace {

using test::Action;
namespace fs = std::filesystem;

// Each test drives a real store against the scenario's server and reads what the recorder caught.
// An Action is {type, kind, value}: type 1 asks for a step, 2 reports it finished, 3 failed. Kind
// 1 is the login, 2 to 4 the checks of films, prints and cameras, 5 to 7 their fetches, 8 to 10
// their verifications and 11 the bundle download. The value is a count where one is known: {2, 2,
// 2} means the film check found two.
class FetcherStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv(network::kTestModeVariable);
    platform::install_profile_storages();
    // The log may already hold text from earlier tests, so its present length marks where this
    // test's part begins.
    log_start_ = read_file(log_path()).value_or("").size();
  }
  void TearDown() override { ::unsetenv(network::kTestModeVariable); }

  // The CA file has to be in place before open_container, which sets off the login and the checks
  // over the network. Tests change the scenario's config before calling this.
  void start(fetcher_mask_mode mask) {
    store.set_test_ca_file(scenario.server.ca_file());
    store.run(mask);
    store.open_container(test::kContainer, "");
  }
  // True once a record of that type and kind has been pushed.
  bool has(std::uint64_t type, std::uint64_t kind) const {
    const auto actions = recorder.actions();
    return std::any_of(actions.begin(), actions.end(), [&](const Action& a) { return a[0] == type && a[1] == kind; });
  }
  // Waits until every kind's verification has finished or failed.
  void wait_verified(std::initializer_list<std::uint64_t> kinds) {
    // A failed ASSERT leaves just this helper, not the test that called it. List only kinds that
    // will be asked for: a kind whose check failed is never verified, and waiting for it would run
    // into the time limit.
    ASSERT_TRUE(test::Recorder::wait_for([&] {
      return std::all_of(kinds.begin(), kinds.end(), [&](auto k) { return has(2, k) || has(3, k); });
    })) << testing::PrintToString(recorder.actions());
  }
  // Records of these kinds only, in push order.
  std::vector<Action> of_kinds(std::initializer_list<std::uint64_t> kinds, std::size_t from = 0) const {
    std::vector<Action> out;
    const auto all = recorder.actions();
    // from skips records of an earlier phase: it is an index into all records, not into the
    // filtered ones.
    for (std::size_t i = from; i < all.size(); ++i) {
      if (std::find(kinds.begin(), kinds.end(), all[i][1]) != kinds.end()) out.push_back(all[i]);
    }
    return out;
  }
  // substr throws if the log has become shorter than log_start_, so the log must only grow during
  // a test.
  std::string log_since_start() const { return read_file(log_path()).value_or("").substr(log_start_); }
  // md5sum prints 32 hex digits and then the file name; the cut keeps the digits.
  std::string md5sum(const fs::path& path) const { return test::run_capture({"md5sum", path.string()}).substr(0, 32); }
  // Every downloaded profile file and its digest file, checked with md5sum.
  void expect_digests(const std::vector<std::pair<std::string, std::string>>& files) const {
    for (const auto& [kind, id] : files) {
      const auto file = scenario.profile_file(kind, id);
      ASSERT_TRUE(fs::exists(file)) << file;
      const auto digest = read_file(file.string() + ".md5");
      ASSERT_TRUE(digest) << file;
      // The digest file holds the bare lowercase digits, with no line break or file name, so its
      // size is checked along with its text.
      EXPECT_EQ(digest->size(), 32u);
      EXPECT_EQ(*digest, md5sum(file)) << file;
    }
  }

  // The order matters: recorder takes store in its constructor, and destruction runs backwards, so
  // the recorder goes first, then the store, and the server it talks to last.
  test::Scenario scenario;
  state store;
  test::Recorder recorder{store};
  std::size_t log_start_ = 0;
};

TEST_F(FetcherStore, AFullRunPushesTheActionsInOrder) {
  start(fetcher_mask_all);
  wait_verified({8, 9, 10});
  const auto actions = recorder.actions();
  // 11 records up to the last fetch request, then three for each of the three kinds: 11 + 9 = 20.
  // The jobs of different kinds may interleave in those last nine, which is why they are compared
  // kind by kind below.
  ASSERT_EQ(actions.size(), 20u) << testing::PrintToString(actions);
  // Up to the last fetch request the order is fixed: the checks' records queue behind the
  // requests the handler pushed before them.
  const std::vector<Action> start = {{1, 1, 0}, {2, 1, 0}, {1, 4, 0}, {1, 2, 0}, {1, 3, 0}, {2, 4, 1},
                                     {1, 7, 0}, {2, 2, 2}, {1, 5, 0}, {2, 3, 1}, {1, 6, 0}};
  EXPECT_EQ(std::vector<Action>(actions.begin(), actions.begin() + 11), start);
  // Then each kind in the order its job ends: fetch finished, verification asked and finished.
  EXPECT_EQ(of_kinds({5, 8}, 11), (std::vector<Action>{{2, 5, 0}, {1, 8, 2}, {2, 8, 2}}));
  EXPECT_EQ(of_kinds({6, 9}, 11), (std::vector<Action>{{2, 6, 0}, {1, 9, 1}, {2, 9, 1}}));
  EXPECT_EQ(of_kinds({7, 10}, 11), (std::vector<Action>{{2, 7, 0}, {1, 10, 1}, {2, 10, 1}}));
  EXPECT_TRUE(recorder.errors().empty()) << testing::PrintToString(recorder.error_lines());

  expect_digests({{"film", "f1"}, {"film", "f2"}, {"print", "p1"}, {"camera", "cam-a"}});
  EXPECT_EQ(read_file(scenario.profile_file("film", "f2")).value_or("-"),
            read_file(scenario.served("f2.mlut")).value());

  // Each film gives a 0 and a 1 line while it is downloaded, f1 before f2, and one more 0 line
  // when the verification reaches it.
  EXPECT_EQ(recorder.profiles("film"),
            (std::vector<std::string>{"0 f1 Caption f1", "1 f1 Caption f1", "0 f2 Caption f2", "1 f2 Caption f2",
                                      "0 f1 Caption f1", "0 f2 Caption f2"}));
  EXPECT_EQ(recorder.profiles("camera"),
            (std::vector<std::string>{"0 cam-a Caption cam-a", "1 cam-a Caption cam-a", "0 cam-a Caption cam-a"}));
  // f2 announces no size: the films' download passes 100 % as computed. The print
  // announces 0 bytes: its download shows 0 %. Verification ends every kind at 100.
  const auto film = recorder.progress("film");
  EXPECT_GT(*std::max_element(film.begin(), film.end()), 150u);
  const auto print = recorder.progress("print");
  const auto first_full = std::find(print.begin(), print.end(), 100u);
  // Without a record ahead of the first 100 the all_of below would hold for an empty range and
  // prove nothing.
  ASSERT_NE(first_full, print.begin());
  EXPECT_TRUE(std::all_of(print.begin(), first_full, [](auto p) { return p == 0; }));
  for (const auto& kind : {"film", "print", "camera"}) EXPECT_EQ(recorder.progress(kind).back(), 100u) << kind;

  const auto log = log_since_start();
  for (const auto* line :
       {"INFO: Login finally", "INFO: Start checking updates...", "INFO: Start checking updates films ...",
        "INFO: Checking print profiles finished ...", "INFO: Checking camera profiles finished ..."}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(log.find("token-"), std::string::npos);  // the access token is never logged
}

TEST_F(FetcherStore, FilmsOnlyWithMaskOne) {
  start(fetcher_mask_films);
  wait_verified({8});
  // With a single kind there is nothing to interleave, so the whole list can be compared: login,
  // check, fetch and verification, each asked for and then finished.
  EXPECT_EQ(
      recorder.actions(),
      (std::vector<Action>{{1, 1, 0}, {2, 1, 0}, {1, 2, 0}, {2, 2, 2}, {1, 5, 0}, {2, 5, 0}, {1, 8, 2}, {2, 8, 2}}));
  EXPECT_TRUE(scenario.server.rpc_requests("get-print-profile-list").empty());
  EXPECT_TRUE(scenario.server.rpc_requests("get-camera-profile-list").empty());
}

TEST_F(FetcherStore, TestModeAddsIdsToTheCaptionsOfSomeRecords) {
  ::setenv(network::kTestModeVariable, "", 1);
  // The variable was set to an empty value above; its presence alone switches test mode on.
  start(fetcher_mask_all);
  wait_verified({8, 9, 10});
  EXPECT_TRUE(store.is_test_mode());
  // Films carry the id in the records of the download but not in those of the verification; prints
  // never carry it, cameras carry it in all three.
  EXPECT_EQ(recorder.profiles("film"),
            (std::vector<std::string>{"0 f1 Caption f1 (f1)", "1 f1 Caption f1 (f1)", "0 f2 Caption f2 (f2)",
                                      "1 f2 Caption f2 (f2)", "0 f1 Caption f1", "0 f2 Caption f2"}));
  EXPECT_EQ(recorder.profiles("print"),
            (std::vector<std::string>{"0 p1 Caption p1", "1 p1 Caption p1", "0 p1 Caption p1"}));
  EXPECT_EQ(recorder.profiles("camera"),
            (std::vector<std::string>{"0 cam-a Caption cam-a (cam-a)", "1 cam-a Caption cam-a (cam-a)",
                                      "0 cam-a Caption cam-a (cam-a)"}));
}

// Runs the same login scenario once for each refusal code in the Codes list below.
class FetcherLogin : public FetcherStore, public ::testing::WithParamInterface<int> {};

TEST_P(FetcherLogin, IsReportedUnlessRefusedWithMinus40001AndTheChecksRunAfterIt) {
  const int code = GetParam();
  // The first token request fails, the next gives a token the server knows.
  scenario.config["known_tokens"] = {"token-x"};
  // The replies are used up in order: the refusal meets the first token request, and the second
  // request gets token-x, which known_tokens lets the server accept for the film list.
  scenario.config["replies"]["get-auth-token"] = {
      {{"json", {{"jsonrpc", "2.0"}, {"id", 0}, {"error", {{"code", code}, {"message", "refused"}}}}}},
      {{"json", {{"jsonrpc", "2.0"}, {"id", 1}, {"result", "token-x"}}}}};
  scenario.server.set_config(scenario.config);
  start(fetcher_mask_films);
  wait_verified({8});
  const auto actions = recorder.actions();
  // Code -40001 leaves no trace among the errors and the login counts as finished. Another code
  // adds {3, 1, 0}, an error and a log line, yet {2, 1, 0} still follows and the film check is
  // asked for, so a refused login does not stop the run.
  if (code == -40001) {
    EXPECT_TRUE(recorder.errors().empty()) << testing::PrintToString(recorder.error_lines());
    EXPECT_EQ(std::vector<Action>(actions.begin(), actions.begin() + 3),
              (std::vector<Action>{{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}));
  } else {
    EXPECT_EQ(recorder.error_lines(), std::vector<std::string>{std::to_string(code) + " refused"});
    EXPECT_NE(log_since_start().find("ERROR : Login error[" + std::to_string(code) + "]: refused"), std::string::npos);
    EXPECT_EQ(std::vector<Action>(actions.begin(), actions.begin() + 4),
              (std::vector<Action>{{1, 1, 0}, {3, 1, 0}, {2, 1, 0}, {1, 2, 0}}));
  }
  // Both films are downloaded and verified whichever way the first login went.
  EXPECT_EQ(recorder.count({2, 8, 2}), 1u);
}

// -32000 stands for an ordinary refusal, -40001 for the one that is passed over.
INSTANTIATE_TEST_SUITE_P(Codes, FetcherLogin, ::testing::Values(-32000, -40001));

TEST_F(FetcherStore, AFailedCheckEndsOnlyItsKind) {
  scenario.config["replies"]["get-print-profile-list"] = {
      {{"json", {{"jsonrpc", "2.0"}, {"id", 0}, {"error", {{"code", 602}, {"message", "no prints"}}}}}}};
  scenario.server.set_config(scenario.config);
  start(fetcher_mask_all);
  // Kind 9 is left out on purpose: the print check fails, so no print verification ever comes.
  wait_verified({8, 10});
  ASSERT_TRUE(test::Recorder::wait_for([&] { return has(3, 3); }));
  EXPECT_EQ(recorder.error_lines(), std::vector<std::string>{"602 no prints"});
  EXPECT_NE(log_since_start().find("ERROR : Print Profiles check update error[602]: no prints"), std::string::npos);
  EXPECT_TRUE(has(2, 8) && has(2, 10));
  // Neither the fetch nor the verification of prints may have been asked for, while films and
  // cameras ran to their end.
  EXPECT_FALSE(has(1, 6) || has(1, 9));
}

TEST_F(FetcherStore, AFailedFileIsReportedAndTheJobGoesOn) {
  // Only f1, the first entry of the list, points at a file the server does not have; f2 keeps its
  // address.
  scenario.config["results"]["get-film-profile-list"][0]["url"] = scenario.server.url("/files/missing.mlut");
  scenario.server.set_config(scenario.config);
  start(fetcher_mask_films);
  wait_verified({8});
  // The failure {3, 5, 0} stands between the request and the end of the same fetch: the job goes
  // on to f2 and still finishes. One film was stored, so the verification is asked for 1 and
  // reports 1.
  EXPECT_EQ(of_kinds({5, 8}), (std::vector<Action>{{1, 5, 0}, {3, 5, 0}, {2, 5, 0}, {1, 8, 1}, {2, 8, 1}}));
  const auto errors = recorder.error_lines();
  ASSERT_EQ(errors.size(), 1u);
  // rfind from position 0 tests for a prefix; the text is compared only up to the port, which
  // belongs to the running server.
  EXPECT_EQ(errors[0].rfind("403 Lumidrex error: Resource https://127.0.0.1:", 0), 0u) << errors[0];
  EXPECT_NE(log_since_start().find("ERROR : Film Profiles update error[403]: Lumidrex error: Resource"),
            std::string::npos);
  expect_digests({{"film", "f2"}});
}

TEST_F(FetcherStore, VerificationRewritesDigestsThatDifferAndDeletesFilesThatFail) {
  start(fetcher_mask_films);
  wait_verified({8});
  const auto f1 = scenario.profile_file("film", "f1");
  const auto f2 = scenario.profile_file("film", "f2");
  // Taken before the digest files are changed, to compare with what the verification writes back.
  const auto right = md5sum(f1);
  // A line break after the digest, and uppercase digits: both mismatches of a valid file.
  std::ofstream(f1.string() + ".md5", std::ios::binary | std::ios::app) << "\n";
  std::string upper = md5sum(f2);
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  std::ofstream(f2.string() + ".md5", std::ios::binary | std::ios::trunc) << upper;
  // Asks for the film verification directly, with no login, check or fetch before it.
  store.dispatch(8, 0);
  // The first run has already recorded one {2, 8, 2}, so has(2, 8) would be true at once; only a
  // count of 2 shows that the new run is over.
  ASSERT_TRUE(test::Recorder::wait_for([&] { return recorder.count({2, 8, 2}) == 2; }));
  EXPECT_TRUE(recorder.errors().empty());
  expect_digests({{"film", "f1"}, {"film", "f2"}});
  EXPECT_EQ(read_file(f1.string() + ".md5").value_or(""), right);

  // A damaged file (cut in half) is deleted and reported; its row stays.
  const auto whole = read_file(f1).value_or("");
  // Half the bytes make the profile itself invalid, unlike the digest changes above, which leave a
  // valid file and are simply repaired.
  std::ofstream(f1, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
  store.dispatch(8, 0);
  ASSERT_TRUE(test::Recorder::wait_for([&] { return has(3, 8); }));
  EXPECT_FALSE(fs::exists(f1));
  EXPECT_TRUE(fs::exists(f2));
  EXPECT_EQ(recorder.error_lines(),
            std::vector<std::string>{
                "605 1 Film Profiles could not be verified. Reopen StockSync and try check updates again"});
  // A verification with failures ends its progress at 0, not at 100.
  EXPECT_EQ(recorder.progress("film").back(), 0u);
  const auto rows = test::run_capture(
      {test::python(), PROFILE_ROWS_SCRIPT, (scenario.container() / "film_profiles_1_4.db").string()});
  // The database still lists f1 although its file is gone, so the next verification looks for it
  // again.
  EXPECT_NE(rows.find("f1|1|1|/LUTs/film/"), std::string::npos) << rows;

  // Now missing: not valid, and its deletion fails with the system's text.
  store.dispatch(8, 0);
  ASSERT_TRUE(test::Recorder::wait_for([&] { return recorder.count({3, 8, 0}) == 2; }));
  const auto errors = recorder.error_lines();
  // Two failed runs but three errors: the first run gave its closing message, the second gives the
  // deletion's error and then its own closing message. The deletion's error has no {3, 8, 0} of
  // its own.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[1], "605 No such file or directory");
}

TEST_F(FetcherStore, StartingADownloadDeletesTheOldDigest) {
  start(fetcher_mask_films);
  wait_verified({8});
  const auto f1 = scenario.profile_file("film", "f1");
  ASSERT_TRUE(fs::exists(f1.string() + ".md5"));
  // Whether f1's digest file exists when each of its pending records is pushed.
  std::mutex mutex;
  // Filled by the direct connection below, which runs on the thread that emits the record; the
  // mutex covers that thread and this one.
  std::vector<bool> digest_seen;
  // Declared after the mutex and the vector, so it is destroyed before them, and its end cuts the
  // connection to the lambda that uses both.
  QObject context;
  // Connected after the first run, so it sees the second run alone. A direct connection looks at
  // the disk at the very moment of the push; a queued one would look later, when the digest may
  // have been written again.
  QObject::connect(
      &store, &state::film_profiles, &context,
      [&](const profile_info_t& p) {
        if (p.status != profile_pending || p.id != "f1") return;
        std::lock_guard lock(mutex);
        digest_seen.push_back(fs::exists(f1.string() + ".md5"));
      },
      Qt::DirectConnection);
  // A new revision of f1: downloaded again, then validated afresh.
  scenario.config["results"]["get-film-profile-list"][0]["revision"] = 2;
  scenario.server.set_config(scenario.config);
  // Opening the same container again starts a new round of login, check, fetch and verification.
  store.open_container(test::kContainer, "");
  ASSERT_TRUE(test::Recorder::wait_for([&] { return recorder.count({2, 8, 2}) == 2; }));
  // Only f1 changed, so the check finds one film, while the verification that follows covers both.
  EXPECT_EQ(recorder.count({2, 2, 1}), 1u);
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(digest_seen, (std::vector<bool>{false, false}));  // at the download, then at the verification
  }
  expect_digests({{"film", "f1"}, {"film", "f2"}});
}

TEST_F(FetcherStore, ACheckThatFindsNothingStillFetchesAndVerifies) {
  start(fetcher_mask_films);
  wait_verified({8});
  // The second round's records are told from the first's by position, so both lengths are taken
  // before the container is opened again.
  const auto from = recorder.actions().size();
  const auto progress_from = recorder.progress("film").size();
  store.open_container(test::kContainer, "");
  ASSERT_TRUE(test::Recorder::wait_for([&] { return recorder.count({2, 8, 2}) == 2; }));
  const auto actions = recorder.actions();
  // The check finds 0, yet the fetch is asked for and finishes, and the verification then covers
  // the two films already stored.
  EXPECT_EQ(std::vector<Action>(actions.begin() + static_cast<std::ptrdiff_t>(from), actions.end()),
            (std::vector<Action>{
                {1, 1, 0}, {2, 1, 0}, {1, 2, 0}, {2, 2, 0}, {1, 5, 0}, {2, 5, 0}, {1, 8, 2}, {2, 8, 2}}));
  const auto film = recorder.progress("film");
  // 100 comes from the fetch with nothing to load, then 1 of 2 files gives 50, 2 of 2 gives 100,
  // and the end repeats 100.
  EXPECT_EQ(std::vector<std::uint64_t>(film.begin() + static_cast<std::ptrdiff_t>(progress_from), film.end()),
            (std::vector<std::uint64_t>{100, 50, 100, 100}));  // the fetch, then each file and the end
  EXPECT_TRUE(recorder.errors().empty());
}

TEST_F(FetcherStore, VerificationGoesOnWhenTheCacheFolderCannotBeMade) {
  start(fetcher_mask_films);
  wait_verified({8});
  const auto cache = scenario.container() / "LUTs" / "film" / "cache";
  // A plain file takes the folder's place, so the folder cannot be created there.
  fs::remove_all(cache);
  std::ofstream(cache) << "in the way";
  const auto from = recorder.actions().size();
  store.dispatch(8, 0);
  ASSERT_TRUE(test::Recorder::wait_for([&] { return recorder.count({2, 8, 2}) == 2; }));
  // The request has value 0 because dispatch passed 0. The failure to make the folder is reported
  // in between, and both films are still verified.
  EXPECT_EQ(of_kinds({8}, from), (std::vector<Action>{{1, 8, 0}, {3, 8, 0}, {2, 8, 2}}));
  const auto errors = recorder.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].error.value(), 400);
}

TEST_F(FetcherStore, VerifyFilesMd5DeletesOnlyInsideTheLutsFolder) {
  const auto luts = scenario.root() / "LUTs";
  fs::create_directories(luts);
  const auto outside = scenario.root() / "outside.mlut";
  const auto inside = luts / "inside.mlut";
  for (const auto& path : {outside, inside}) std::ofstream(path) << "not a profile";
  std::vector<std::uint64_t> progress;
  std::vector<std::string> captions;
  // Calls verify_files_md5 directly, without a server or container, so the test picks the paths
  // itself. Ids map to inside for "in" and outside otherwise. Progress is cleared for each run;
  // captions add up over the runs.
  const auto run = [&](const std::vector<std::string>& ids) {
    progress.clear();
    return store.verify_files_md5(
        ids, [&](const std::string& id) { return (id == "in" ? inside : outside).string(); },
        [&](const std::string& id) {
          captions.push_back(id);
          return id;
        },
        [](const std::string&) { return false; }, [&](std::uint64_t p) { progress.push_back(p); }, luts);
  };
  // Both files fail, so the result is 2. Progress goes 1 of 2, 2 of 2, and then back to 0 because
  // of the failures.
  EXPECT_EQ(run({"in", "out"}), 2);
  EXPECT_EQ(progress, (std::vector<std::uint64_t>{50, 100, 0}));
  EXPECT_EQ(captions, (std::vector<std::string>{"in", "out"}));
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_TRUE(fs::exists(outside));
  const auto errors = recorder.error_lines();
  // inside.mlut is deleted without an error; the one message is about the file that may not be
  // deleted.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("outside the LUTs folder"), std::string::npos);

  // Nothing stored: 100 % and no failure.
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(progress, std::vector<std::uint64_t>{100});
}

TEST_F(FetcherStore, TheNextStartRemovesDownloadsLeftBehind) {
  const auto folder = scenario.container() / "LUTs" / "film";
  fs::create_directories(folder);
  // Three names, one of them due for removal: old has the form of a download's temporary file and
  // is aged below; fresh has the same form but a new time; other lacks the leading dot and the
  // .mlut part.
  const auto old = folder / ".123.mlut.part-abc123";
  const auto fresh = folder / ".456.mlut.part-def456";
  const auto other = folder / "notes.part-abc123";
  for (const auto& path : {old, fresh, other}) std::ofstream(path) << "partial";
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::minutes(10));
  // Aged as well, so that its name alone is what keeps it.
  fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::minutes(10));
  start(fetcher_mask_films);
  wait_verified({8});
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(fresh));  // may still be written by another run
  EXPECT_TRUE(fs::exists(other));
}

TEST_F(FetcherStore, MissingDeploymentSettingsAreReported) {
  fs::remove(network::deployment_settings_path());
  start(fetcher_mask_all);
  // The masks of all three kinds are set, so exactly three failed checks are expected; no login is
  // recorded before them.
  ASSERT_TRUE(test::Recorder::wait_for([&] { return recorder.actions().size() == 3; }));
  // The reason is reported once, not once for each failed kind.
  ASSERT_EQ(recorder.errors().size(), 1u);
  EXPECT_EQ(recorder.errors()[0].error.value(), 602);
  // Nothing can be checked: after the reason, the check of every enabled kind fails.
  const std::vector<Action> failed_checks{{3, 2, 0}, {3, 3, 0}, {3, 4, 0}};
  EXPECT_EQ(recorder.actions(), failed_checks);

  // Without managers a login only reports that.
  store.dispatch(1, 0);
  ASSERT_TRUE(test::Recorder::wait_for([&] { return recorder.errors().size() == 2; }));
  EXPECT_EQ(recorder.error_lines()[1], "500 Update manager has been failed");
  auto expected = failed_checks;
  // The login request itself is recorded, but no {2, 1, 0} or {3, 1, 0} follows it; the error is
  // the only answer.
  expected.push_back({1, 1, 0});
  EXPECT_EQ(recorder.actions(), expected);
}

// Sets the preference that sends the store down the bundle route: one archive with profiles of all
// kinds instead of a list and files for each kind.
class FetcherBundle : public FetcherStore {
 protected:
  void SetUp() override {
    FetcherStore::SetUp();
    // The preference has to be stored for the same container that start() opens, and before it
    // does so. set_preference gives an error value, so false means it was stored.
    user = *platform::User::create(test::kContainer, 0);
    ASSERT_FALSE(user->set_preference(true, kUseProfileBundleKey));
  }

  // The bundle with a film, a print and a camera profile and the camera references.
  void make_bundle() {
    const auto text = [&](const std::string& name) { return read_file(scenario.served(name)).value(); };
    // Names are the paths inside the container; the contents are the files the profile server
    // would hand out one by one. They are called film1, print1 and cam1, not by the ids of the
    // lists.
    const nlohmann::json entries = {{{"name", "LUTs/film/film1.mlut"}, {"text", text("f1.mlut")}},
                                    {{"name", "LUTs/print/print1.mlut"}, {"text", text("p1.mlut")}},
                                    {{"name", "LUTs/camera/cam1.clut"}, {"text", text("cam-a.clut")}},
                                    {{"name", "LUTs/references.json"}, {"text", test::Scenario::references().dump()}}};
    const auto spec = scenario.root() / "bundle.json";
    std::ofstream(spec) << nlohmann::json{{"entries", entries}}.dump();
    // Starts at -1 so that a script which never ran does not pass for a success.
    int code = -1;
    test::run_capture(
        {test::python(), MAKE_BUNDLE_SCRIPT, scenario.served("raw_profiles.kzqbundle").string(), spec.string()}, {},
        &code);
    ASSERT_EQ(code, 0);
  }

  std::shared_ptr<platform::User> user;
};

TEST_F(FetcherBundle, TheBundleRouteRunsTheThreeVerificationsWhateverTheMask) {
  make_bundle();
  // Only the base address is stored; the bundle's file name is added by the program.
  ASSERT_FALSE(user->set_preference(scenario.server.url("/files"), platform::rest_url_key));
  scenario.config["bearer_required"] = true;
  scenario.server.set_config(scenario.config);
  start(fetcher_mask_films);
  wait_verified({8, 9, 10});
  const auto actions = recorder.actions();
  // One bundle request, three verification requests and three ends make 7. There is no record of a
  // login, a check or a fetch, and none for the end of the bundle download.
  ASSERT_EQ(actions.size(), 7u) << testing::PrintToString(actions);
  // The requests come from the download's thread while the worker already verifies, so a
  // verification may finish before the next request: only the order within each side is fixed.
  const auto of_type = [&](std::uint64_t type) {
    std::vector<Action> out;
    std::copy_if(actions.begin(), actions.end(), std::back_inserter(out), [&](const Action& a) { return a[0] == type; });
    return out;
  };
  EXPECT_EQ(of_type(1), (std::vector<Action>{{1, 11, 0}, {1, 8, 1}, {1, 9, 1}, {1, 10, 1}}));
  EXPECT_EQ(of_type(2), (std::vector<Action>{{2, 8, 1}, {2, 9, 1}, {2, 10, 1}}));
  // Within one kind the request still comes before its end, whatever the threads do.
  for (const std::uint64_t kind : {8, 9, 10}) {
    EXPECT_EQ(of_kinds({kind}), (std::vector<Action>{{1, kind, 1}, {2, kind, 1}})) << kind;
  }
  EXPECT_TRUE(recorder.errors().empty()) << testing::PrintToString(recorder.error_lines());
  const auto bundle = recorder.progress("bundle");
  ASSERT_FALSE(bundle.empty());
  EXPECT_EQ(bundle.back(), 100u);
  // The download carried the access token of a login as its bearer credential.
  const auto gets = scenario.server.requests();
  // The bundle is the first plain download the server sees, so the first "get" entry is the one to
  // look at.
  const auto get = std::find_if(gets.begin(), gets.end(), [](const auto& r) { return r["kind"] == "get"; });
  ASSERT_NE(get, gets.end());
  EXPECT_EQ((*get)["status"], 200);
  EXPECT_EQ((*get)["bearer"], "token-1");
  // The mask named films only, yet the digests of the print and the camera are there too.
  for (const auto& file : {"LUTs/film/film1.mlut", "LUTs/print/print1.mlut", "LUTs/camera/cam1.clut"}) {
    const auto path = scenario.container() / file;
    EXPECT_EQ(read_file(path.string() + ".md5").value_or(""), md5sum(path)) << file;
  }
}

TEST_F(FetcherBundle, AFailedDownloadIsReportedAndEndsTheRoute) {
  // No bundle is served: the download ends with the status.
  ASSERT_FALSE(user->set_preference(scenario.server.url("/files"), platform::rest_url_key));
  start(fetcher_mask_all);
  ASSERT_TRUE(test::Recorder::wait_for([&] { return !recorder.errors().empty(); }));
  // A missing bundle gives 600 with the HTTP status in the text, and no verification is asked for
  // after it.
  EXPECT_EQ(recorder.errors()[0].error.value(), 600);
  EXPECT_NE(recorder.errors()[0].error.message().find("HTTP status 404"), std::string::npos);
  EXPECT_EQ(recorder.actions(), (std::vector<Action>{{1, 11, 0}}));
}

TEST_F(FetcherBundle, AMissingBundleAddressIsReported) {
  start(fetcher_mask_all);
  ASSERT_TRUE(test::Recorder::wait_for([&] { return !recorder.errors().empty(); }));
  // The address was never stored, so the route ends with 604 and names the missing key; the
  // request {1, 11, 0} is pushed even so.
  EXPECT_EQ(recorder.errors()[0].error.value(), 604);
  EXPECT_NE(recorder.errors()[0].error.message().find("__REST_URL__"), std::string::npos);
  EXPECT_EQ(recorder.actions(), (std::vector<Action>{{1, 11, 0}}));
}

}  // namespace
}  // namespace lumidrex::platform::fetcher
