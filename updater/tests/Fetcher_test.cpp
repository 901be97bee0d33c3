// The profile file fetcher against the loopback server: files, events, failures.
#include "lumidrex/updater/Fetcher.h"

#include <gtest/gtest.h>

#include <fstream>

#include "UpdateSupport.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/testing/ContainerEnv.h"
#include "lumidrex/testing/ProfileServer.h"

namespace lumidrex::network {
namespace {

using test::EventLog;

using test::kF1;
using test::kF2;
using test::kF3;

class FetcherTest : public test::ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    user = *platform::User::create("container", 0);
    fetcher = Fetcher::make(user, 5);
    fetcher->set_test_ca_file(server.ca_file());
    std::ofstream(server.files_dir() / "a.mlut") << "profile A";
    std::ofstream(server.files_dir() / "c.mlut") << "profile C!";
  }

  // The default size is above that of every file the tests serve.
  ProfileInfoProtocol profile(const std::string& id, const std::string& url, std::uint64_t size = 64) {
    ProfileInfoProtocol p;
    p.id = id;
    p.url = url;
    p.file_size = size;
    p.caption = "Caption " + id;
    return p;
  }

  // Runs one job over list and waits for it.
  std::shared_ptr<DeferredFetcher> run(std::vector<ProfileInfoProtocol> list, EventLog& log) {
    auto job = fetcher->fetch(
        std::make_shared<const std::vector<ProfileInfoProtocol>>(std::move(list)),
        [this] { return user->get_film_lut_dir(false); },
        [this](const std::string& id) { return user->get_film_lut_file(id, true); }, log.attacher());
    test::wait_for(job->completion());
    return job;
  }

  std::filesystem::path film_dir() const { return local / "lumidrex" / "container" / "LUTs" / "film"; }

  test::ProfileServer server{nlohmann::json{{"slow_seconds", 3}}};
  std::shared_ptr<platform::User> user;
  Fetcher::Pointer fetcher;
};

TEST(UrlEncode, KeepsTheSafeSetAndEscapesTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://h.example:8443/a/B-9_.~", "https://h.example:8443/a/B-9_.~"},
      {"https://h/p?x=1&y='(!)*'", "https://h/p?x=1&y='(!)*'"},
      {"https://h/a b", "https://h/a+b"},
      {"https://h/100%", "https://h/100%25"},
      {"https://h/%2Fx%41%ff", "https://h/%252Fx%2541%25ff"},  // every "%" is escaped again
      {"https://h/a%20b c", "https://h/a%2520b+c"},
      {"https://h/%2G%4", "https://h/%252G%254"},
      {"+,;#[]$@\"<>\\^`{|}", "%2b%2c%3b%23%5b%5d%24%40%22%3c%3e%5c%5e%60%7b%7c%7d"},
      {"caf\xc3\xa9", "caf%c3%a9"},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(url_encode(in), out) << in;
}

TEST_F(FetcherTest, FilesGoIntoPlaceAndEventsComeInOrder) {
  EventLog log;
  const auto signed_query = "?cuid=abc&signature=secret-signature";
  const auto job = run({profile("f1", server.url("/files/a.mlut") + signed_query, 9),
                        profile("f2", server.url("/files/missing.mlut") + signed_query, 100),
                        profile("f3", server.url("/files/c.mlut"), 10)},
                       log);
  const std::vector<std::string> expected = {
      "started f1",
      std::string("fetched f1 /LUTs/film/") + kF1 + ".mlut",
      "started f2",
      "error 403 Lumidrex error: Resource " + server.url("/files/missing.mlut") + " could not be retrieved...",
      "started f3",
      std::string("fetched f3 /LUTs/film/") + kF3 + ".mlut",
      "complete"};
  EXPECT_EQ(log.lines(), expected);

  EXPECT_EQ(read_file(film_dir() / (std::string(kF1) + ".mlut")).value_or(""), "profile A");
  EXPECT_EQ(read_file(film_dir() / (std::string(kF3) + ".mlut")).value_or(""), "profile C!");
  // Nothing else is left in the folder: no file for f2, no temporary file.
  EXPECT_EQ(test::file_names_in(film_dir()),
            (std::vector<std::string>{std::string(kF1) + ".mlut", std::string(kF3) + ".mlut"}));

  // Progress: the announced total, bytes received so far (the 404 page included), files done.
  const auto progress = log.progress();
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), (EventLog::Progress{119, 9, 3, 0}));
  EXPECT_EQ(progress.back(), (EventLog::Progress{119, 9 + 9 + 10, 3, 1}));
  EXPECT_EQ(job->files_done, 2u);
  EXPECT_EQ(job->bytes_done, 28u);
  EXPECT_EQ(job->total_files, 3u);
  EXPECT_EQ(job->job_id, 0);
  EXPECT_EQ(fetcher->running_jobs(), 0u);

  // The signed query reached the server whole.
  const auto first = server.requests().at(0);
  EXPECT_EQ(first["query"]["signature"], "secret-signature");
}

TEST_F(FetcherTest, FailedTransferLeavesTheWorkingFileAlone) {
  const auto target = film_dir() / (std::string(kF1) + ".mlut");
  std::filesystem::create_directories(film_dir());
  struct Case {
    std::string path;
    std::string transfer_error;  // empty: the transfer itself succeeds
  };
  const auto plain = "http://127.0.0.1:" + std::to_string(server.port()) + "/files/a.mlut";
  const Case cases[] = {
      {"/truncated/a.mlut", "Transferred a partial file"},
      {"/slow/a.mlut", "Timeout was reached"},
      {"/status/500", ""},
      {"/files/missing.mlut", ""},
      {plain, "Unsupported protocol"},
  };
  fetcher = Fetcher::make(user, 1);
  fetcher->set_test_ca_file(server.ca_file());
  for (const auto& c : cases) {
    std::ofstream(target) << "working revision";
    EventLog log;
    const auto url = c.path.starts_with("http") ? c.path : server.url(c.path);
    run({profile("f1", url + "?cuid=x&signature=y")}, log);
    std::vector<std::string> expected = {"started f1"};
    if (!c.transfer_error.empty()) expected.push_back("error 400 " + c.transfer_error);
    expected.push_back("error 403 Lumidrex error: Resource " + url + " could not be retrieved...");
    expected.push_back("complete");
    EXPECT_EQ(log.lines(), expected) << c.path;
    EXPECT_EQ(read_file(target).value_or(""), "working revision") << c.path;
    EXPECT_EQ(test::file_names_in(film_dir()), std::vector<std::string>{target.filename().string()}) << c.path;
  }
  // The plain address was never asked for.
  for (const auto& r : server.requests()) EXPECT_NE(r["path"], "/files/a.mlut");
}

TEST_F(FetcherTest, TransferPastTheAnnouncedSizeIsStoppedAndFails) {
  // 1 MiB served for a profile announced as 10 bytes; the job goes on with the next ones.
  std::ofstream(server.files_dir() / "big.mlut", std::ios::binary) << std::string(1 << 20, 'x');
  EventLog log;
  const auto big = server.url("/files/big.mlut");
  const auto job = run({profile("f1", big + "?cuid=x&signature=y", 10),
                        profile("f2", server.url("/files/a.mlut"), 9),    // exactly as announced
                        profile("f3", server.url("/files/c.mlut"), 100)},  // shorter: for the verification
                       log);
  const std::vector<std::string> expected = {
      "started f1",
      "error 400 Lumidrex error: Resource " + big + " is larger than its announced 10 bytes",
      "error 403 Lumidrex error: Resource " + big + " could not be retrieved...",
      "started f2",
      std::string("fetched f2 /LUTs/film/") + kF2 + ".mlut",
      "started f3",
      std::string("fetched f3 /LUTs/film/") + kF3 + ".mlut",
      "complete"};
  EXPECT_EQ(log.lines(), expected);
  // No more than the announced bytes of the big file were taken in.
  EXPECT_LE(job->bytes_done, 10u + 9u + 10u);
  EXPECT_EQ(job->files_done, 2u);
  EXPECT_EQ(test::file_names_in(film_dir()),
            (std::vector<std::string>{std::string(kF3) + ".mlut", std::string(kF2) + ".mlut"}));
}

TEST_F(FetcherTest, TransferStopsWhenAllItReceivedPassesTheLimit) {
  // libcurl hands the data over in chunks of at most 16 KiB, so no single chunk passes 100000
  // bytes: only the count of everything received so far does. A profile announced with 0 bytes
  // may take 256 MiB, the largest profile file the readers open.
  constexpr std::uint64_t cap = 268435456;
  struct Case {
    std::uint64_t announced;
    std::uint64_t served;
    std::string error;  // empty: the file arrives
  };
  const Case cases[] = {
      {100000, 100001, "is larger than its announced 100000 bytes"},
      {100000, 100000, ""},
      {0, cap + 1, "announced no size and is larger than the profile limit of 268435456 bytes"},
      {0, cap, ""},
  };
  const auto target = film_dir() / (std::string(kF1) + ".mlut");
  fetcher = Fetcher::make(user, 120);  // room for 256 MiB on a loaded machine
  fetcher->set_test_ca_file(server.ca_file());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.announced) + " announced, " + std::to_string(c.served) + " served");
    EventLog log;
    const auto url = server.url("/bytes/" + std::to_string(c.served));
    const auto job = run({profile("f1", url, c.announced)}, log);
    const auto progress = log.progress();
    ASSERT_GT(progress.size(), 1u) << "the data came in more than one chunk";
    if (c.error.empty()) {
      const std::vector<std::string> fetched = {"started f1", std::string("fetched f1 /LUTs/film/") + kF1 + ".mlut",
                                                "complete"};
      EXPECT_EQ(log.lines(), fetched);
      EXPECT_EQ(std::filesystem::file_size(target), c.served);
      std::filesystem::remove(target);
      continue;
    }
    const std::vector<std::string> expected = {
        "started f1", "error 400 Lumidrex error: Resource " + url + " " + c.error,
        "error 403 Lumidrex error: Resource " + url + " could not be retrieved...", "complete"};
    EXPECT_EQ(log.lines(), expected);
    EXPECT_LE(job->bytes_done, c.served - 1);
    EXPECT_EQ(progress.back()[1], job->bytes_done);
    EXPECT_TRUE(test::file_names_in(film_dir()).empty());
  }
}

TEST_F(FetcherTest, MissingOrEmptyListAndCallbacksBeforeTheStart) {
  // A job that fails at once still reports to callbacks attached before its thread started.
  for (int i = 0; i < 50; ++i) {
    EventLog log;
    auto job = fetcher->fetch(
        nullptr, [] { return std::string(); }, [](const std::string&) { return std::string(); }, log.attacher());
    test::wait_for(job->completion());
    ASSERT_EQ(log.lines(), (std::vector<std::string>{"error 400 Lumidrex error: Null pointer", "complete"}));
    EXPECT_EQ(job->job_id, i);
  }
  EventLog log;
  run({}, log);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"complete"});
  EXPECT_TRUE(log.progress().empty());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(FetcherTest, FolderThatCannotBeMadeSkipsTheProfile) {
  // "LUTs" is a file, so the profile folder cannot be made.
  std::ofstream(local / "lumidrex" / "container" / "LUTs") << "in the way";
  EventLog log;
  run({profile("f1", server.url("/files/a.mlut")), profile("f2", server.url("/files/c.mlut"))}, log);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("error 400 ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("error 400 ")) << lines[1];
  EXPECT_EQ(lines[2], "complete");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(FetcherTest, FileThatCannotBeOpenedSkipsTheProfile) {
  // A name longer than the file system allows: the file cannot be made.
  const std::string too_long = "/LUTs/film/" + std::string(300, 'x') + ".mlut";
  EventLog log;
  auto job = fetcher->fetch(
      std::make_shared<const std::vector<ProfileInfoProtocol>>(std::vector<ProfileInfoProtocol>{
          profile("f1", server.url("/files/a.mlut")), profile("f2", server.url("/files/c.mlut"))}),
      [this] { return user->get_film_lut_dir(false); },
      [this, too_long](const std::string& id) { return id == "f1" ? too_long : user->get_film_lut_file(id, true); },
      log.attacher());
  test::wait_for(job->completion());
  const std::vector<std::string> expected = {
      "error 602 Lumidrex error: File " + user->get_container_dir() + too_long + " could not be opened... ",
      "started f2", std::string("fetched f2 /LUTs/film/") + kF2 + ".mlut", "complete"};
  EXPECT_EQ(log.lines(), expected);
  EXPECT_EQ(server.requests().size(), 1u);  // only f2 was asked for
}

TEST_F(FetcherTest, ZeroSizesReportAZeroTotal) {
  EventLog log;
  run({profile("f1", server.url("/files/a.mlut"), 0)}, log);
  ASSERT_FALSE(log.progress().empty());
  EXPECT_EQ(log.progress().back(), (EventLog::Progress{0, 9, 1, 0}));
}

}  // namespace
}  // namespace lumidrex::network
