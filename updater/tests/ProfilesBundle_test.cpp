// Extraction of profiles bundles built with Python's zipfile, and their download.
#include "lumidrex/updater/ProfilesBundle.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "BundleSupport.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/updater/BundleUpdatesManager.h"

namespace lumidrex::common::profile {
namespace {

using test::finish;
using test::rejection;
using Bundles = test::BundleTest;

// The list mixes good names, backslash separators, parent steps, an absolute path and a symlink.
// Bad entries are skipped without failing the bundle, so the test compares the whole tree
// afterwards instead of probing for single escapes.
TEST_F(Bundles, EntriesLandInsideTheDestinationOnly) {
  const auto destination = root / "dest";
  // The absolute path lies below root, so a file written through it would show up in the listing
  // of root.
  const auto absolute = (root / "absolute.txt").string();
  const nlohmann::json entries = {
      {{"name", "LUTs/film/a.mlut"}, {"text", "film A"}},  // no folder entries before it
      {{"name", "LUTs/"}},
      {{"name", "LUTs\\print\\b.mlut"}, {"text", "print B"}},
      {{"name", "empty/"}},
      {{"name", "../escape1.txt"}, {"text", "x"}},
      {{"name", "../../escape2.txt"}, {"text", "x"}},
      {{"name", "..\\..\\escape3.txt"}, {"text", "x"}},
      {{"name", "LUTs/../../../escape4.txt"}, {"text", "x"}},
      {{"name", absolute}, {"text", "x"}},
      {{"name", "LUTs/link"}, {"symlink", "/etc/passwd"}},
      {{"name", "LUTs/film/"}},
  };
  const auto bundle = root / "input" / "bundle.zip";
  make_bundle(bundle, entries);
  std::vector<float> progress;
  // Extraction first goes to a folder in tmp and is merged from there. Seen from that folder,
  // "../" leads to tmp and "../../" to its parent, which is why the escape names climb by
  // different depths.
  auto future = ProfilesBundle::extract(bundle.string(), destination.string(), [&](float p) { progress.push_back(p); });
  // Extraction has to be finished when extract returns; nothing here waits for it.
  ASSERT_TRUE(future.isFinished());
  finish(future);

  EXPECT_EQ(read_file(destination / "LUTs" / "film" / "a.mlut").value_or(""), "film A");
  EXPECT_EQ(read_file(destination / "LUTs" / "print" / "b.mlut").value_or(""), "print B");
  EXPECT_TRUE(std::filesystem::is_directory(destination / "empty"));
  // Nothing else anywhere: no escapes, no link, no extraction folder left.
  EXPECT_EQ(left_in_root(), (std::set<std::string>{"dest", "dest/LUTs", "dest/LUTs/film", "dest/LUTs/film/a.mlut",
                                                   "dest/LUTs/print", "dest/LUTs/print/b.mlut", "dest/empty", "tmp"}));
  // Skipped entries count as well. With 11 entries the reports are 0, 9.09, 18.18 and so on up to
  // 90.9: each is made before its entry is counted as done, so 100 is not reported.
  ASSERT_EQ(progress.size(), entries.size());
  for (std::size_t i = 0; i < progress.size(); ++i) EXPECT_FLOAT_EQ(progress[i], 100.0f * i / entries.size());

  // The same archive from memory gives the same files.
  const auto bytes = read_file(bundle).value();
  const auto copy = root / "memory";
  // The returned error converts to false on success. This call writes straight into the given
  // folder, so the link is checked again here, without the merge step in between.
  EXPECT_FALSE(open_archive_buffer(bytes.data(), bytes.size(), copy.string(), {}));
  EXPECT_EQ(read_file(copy / "LUTs" / "print" / "b.mlut").value_or(""), "print B");
  EXPECT_FALSE(std::filesystem::exists(copy / "LUTs" / "link"));
}

// One stored file shares its name with a bundle entry and one does not, which tells a merge from a
// replacement of the whole folder.
TEST_F(Bundles, MergeReplacesNamesakesAndKeepsTheRest) {
  const auto destination = root / "dest";
  std::filesystem::create_directories(destination / "LUTs" / "film");
  std::ofstream(destination / "LUTs" / "film" / "a.mlut") << "old A";
  std::ofstream(destination / "LUTs" / "film" / "kept.mlut") << "kept";
  const auto bundle = root / "input" / "bundle.zip";
  make_bundle(bundle, {{{"name", "LUTs/film/a.mlut"}, {"text", "new A"}},
                       {{"name", "LUTs/camera/c.clut"}, {"text", "camera C"}},
                       {{"name", "references.json"}, {"text", "{}"}},
                       {{"name", "x/"}}});
  std::vector<float> progress;
  finish(ProfilesBundle::extract(bundle.string(), destination.string(), [&](float p) { progress.push_back(p); }));
  // Four entries give 100 * i / 4 for i from 0 to 3; the folder entry at the end counts like a
  // file.
  EXPECT_EQ(progress, (std::vector<float>{0, 25, 50, 75}));
  EXPECT_EQ(read_file(destination / "LUTs" / "film" / "a.mlut").value_or(""), "new A");
  EXPECT_EQ(read_file(destination / "LUTs" / "film" / "kept.mlut").value_or(""), "kept");
  EXPECT_EQ(read_file(destination / "LUTs" / "camera" / "c.clut").value_or(""), "camera C");
  // The extraction folder has to go after a successful merge too.
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST_F(Bundles, FailuresLeaveTheDestinationAndNoTemporaryFolder) {
  const auto destination = root / "dest";
  std::filesystem::create_directories(destination);
  const auto corrupt = root / "input" / "corrupt.zip";
  // The damaged entry comes second, after a good one. An empty destination therefore shows that
  // nothing is merged until the whole archive has been extracted.
  make_bundle(corrupt,
              {{{"name", "LUTs/film/a.mlut"}, {"text", "film A"}}, {{"name", "LUTs/film/b.mlut"}, {"text", "film B"}}},
              "LUTs/film/b.mlut");
  const auto not_zip = input_file("page.html", "<html>not found</html>");
  const auto empty = root / "input" / "empty.zip";
  make_bundle(empty, nlohmann::json::array());

  auto e = rejection(ProfilesBundle::extract(corrupt.string(), destination.string(), {}));
  EXPECT_EQ(e.value(), 400);
  // The message has to name the entry that failed, not just the archive.
  EXPECT_NE(e.message().find("LUTs/film/b.mlut"), std::string::npos) << e.message();
  e = rejection(ProfilesBundle::extract(not_zip, destination.string(), {}));
  EXPECT_EQ(e.value(), 400);
  EXPECT_EQ(e.message(), "Error opening archive: " + not_zip);
  e = rejection(ProfilesBundle::extract((root / "input" / "none.zip").string(), destination.string(), {}));
  EXPECT_EQ(e.value(), 400);
  // Nothing merged, nothing left over.
  EXPECT_TRUE(std::filesystem::is_empty(destination));
  EXPECT_TRUE(std::filesystem::is_empty(tmp));

  // An archive without entries: no progress, nothing merged.
  bool called = false;
  finish(ProfilesBundle::extract(empty.string(), destination.string(), [&](float) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_TRUE(std::filesystem::is_empty(destination));
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST_F(Bundles, ArchivesPastTheLimitsAreRefusedBeforeAnythingIsWritten) {
  const auto destination = root / "dest";
  std::filesystem::create_directories(destination);
  std::ofstream(destination / "kept.mlut") << "kept";
  // 400 KiB is 409600 bytes. Two such entries make 819200 and stay below the 1048576 byte limit
  // used below; the third brings the sum to 1228800 and crosses it, so no single entry is too
  // large by itself.
  const std::string noise(400 * 1024, 'n');  // stored: no compression to speak of
  struct Case {
    std::string what;
    nlohmann::json entries;
    BundleLimits limits;
    // Only the start of the message is compared, because the zip bomb text goes on with the
    // compressed size, which depends on the deflate implementation.
    std::string message;
  };
  nlohmann::json bomb = nlohmann::json::array();
  for (int i = 0; i < 4; ++i) {
    // Each entry holds 16 << 20 = 16777216 zeros, the number expected in the message. The first
    // entry is already refused for its own expansion.
    bomb.push_back({{"name", "LUTs/film/bomb" + std::to_string(i) + ".mlut"}, {"zeros", 16 << 20}, {"deflate", true}});
  }
  // The folder entry counts towards the limit: one folder and ten empty files make 11 entries.
  nlohmann::json many = nlohmann::json::array({{{"name", "LUTs/"}}});
  for (int i = 0; i < 10; ++i) many.push_back({{"name", "LUTs/" + std::to_string(i)}, {"text", ""}});
  const Case cases[] = {
      // 64 MiB of zeros from an archive of some 64 KiB, with the default limits.
      {"zip bomb", bomb, {}, "Lumidrex error: Archive refused: entry LUTs/film/bomb0.mlut expands 16777216 bytes from "},
      {"entries", many, {.max_entries = 10}, "Lumidrex error: Archive refused: 11 entries, more than 10"},
      {"total size",
       {{{"name", "a"}, {"text", noise}}, {{"name", "b"}, {"text", noise}}, {{"name", "c"}, {"text", noise}}},
       {.max_total_size = 1 << 20},
       "Lumidrex error: Archive refused: its entries hold more than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    const auto bundle = root / "input" / "limits.zip";
    make_bundle(bundle, c.entries);
    // The limits are checked through extract first and then through open_archive. Since extract
    // cleans up its own folder, only the direct call can show that no output folder was created.
    const auto e = rejection(ProfilesBundle::extract(bundle.string(), destination.string(), {}, c.limits));
    EXPECT_EQ(e.value(), 400) << c.what;
    EXPECT_TRUE(e.message().starts_with(c.message)) << c.what << ": " << e.message();
    // Not even the extraction folder was made.
    const auto out = root / "out";
    EXPECT_TRUE(open_archive(bundle.string(), out.string(), {}, c.limits)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    EXPECT_EQ(left_in_root(), (std::set<std::string>{"dest", "dest/kept.mlut", "tmp"})) << c.what;
  }
  // Within the limits the same archives are extracted.
  const auto bundle = root / "input" / "within.zip";
  make_bundle(bundle, many);
  // The limit is inclusive: 11 entries pass with max_entries = 11 and fail with 10.
  EXPECT_FALSE(open_archive(bundle.string(), (root / "out").string(), {}, {.max_entries = 11}));
}

TEST_F(Bundles, EntryHoldingMoreThanItsStatedSizeFails) {
  // The headers state 1000 bytes; the data inflates to 1 MiB.
  const auto bundle = root / "input" / "lying.zip";
  // The size check made before extraction sees only the stated 1000 bytes and lets the entry
  // through, so the excess has to be caught while the data is being inflated.
  make_bundle(bundle, {{{"name", "LUTs/film/a.mlut"}, {"zeros", 1 << 20}, {"deflate", true}, {"stated_size", 1000}}});
  const auto out = root / "out";
  const auto e = open_archive(bundle.string(), out.string(), {});
  EXPECT_EQ(e.value(), 400);
  EXPECT_NE(e.message().find("LUTs/film/a.mlut"), std::string::npos) << e.message();
  std::error_code ec;
  // When the file is missing, file_size with an error code returns the largest uintmax_t, which
  // would fail this check. It passes only if a file of at most 1000 bytes was left behind.
  EXPECT_LE(std::filesystem::file_size(out / "LUTs" / "film" / "a.mlut", ec), 1000u);
}

// Extraction succeeds in both cases and the merge fails, so the error has to carry the source
// folder, the destination, the path below them and the system's reason.
TEST_F(Bundles, AMergeThatFailsNamesTheFileAndTheReason) {
  // The container holds something in the way of the bundle's tree (root writes where
  // permissions would stop another user, so the clash is one of kinds).
  const auto destination = root / "dest";
  struct Case {
    std::string what;
    // The trailing slash is only a marker for the loop below, which creates either the folder
    // itself or the parent folder and then a file.
    std::string in_the_way;  // a folder when it ends in "/", else a file
    std::string failed;      // below the bundle and the container
    std::string reason;
  };
  const Case cases[] = {
      {"a folder where the bundle has a file", "LUTs/film/b.mlut/", "LUTs/film/b.mlut",
       "Cannot rename into " + (destination / "LUTs/film/b.mlut").string() + ": Is a directory"},
      {"a file where the bundle has a folder", "LUTs/print", "LUTs/print", "Not a directory"},
  };
  const auto bundle = root / "input" / "bundle.zip";
  make_bundle(bundle, {{{"name", "LUTs/film/a.mlut"}, {"text", "film A"}},
                       {{"name", "LUTs/film/b.mlut"}, {"text", "film B"}},
                       {{"name", "LUTs/print/p.mlut"}, {"text", "print P"}}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty destination, since a failed merge may already have copied
    // some of the files.
    std::filesystem::remove_all(destination);
    const auto way = destination / c.in_the_way;
    std::filesystem::create_directories(c.in_the_way.ends_with('/') ? way : way.parent_path());
    if (!c.in_the_way.ends_with('/')) std::ofstream(way) << "in the way";

    const auto message = rejection(ProfilesBundle::extract(bundle.string(), destination.string(), {})).message();
    // The extraction folder ends in six random characters, so the message cannot be compared as a
    // whole. Its head and tail are matched, and the total length leaves exactly six characters
    // between them.
    const auto head = "Can't copy directory: " + (tmp / "lumidrex-extract-").string();
    const auto tail = " -> " + destination.string() + ": " + c.failed + ": " + c.reason;
    EXPECT_TRUE(message.starts_with(head) && message.ends_with(tail) &&
                message.size() == head.size() + 6 + tail.size())
        << message;
    // The extraction folder is removed even when the merge out of it fails.
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
  }
}

TEST_F(Bundles, MergeCopiesFilesWithoutHoldingThemWhole) {
  // A 64 MiB file (sparse at the source) merged into the destination.
  const auto from = root / "input" / "tree";
  std::filesystem::create_directories(from / "LUTs");
  constexpr std::uintmax_t size = 64u << 20;
  { std::ofstream(from / "LUTs" / "big.mlut") << "start"; }
  // Growing the file adds zeros without writing them, so preparing the source does not raise the
  // memory peak that is measured next.
  std::filesystem::resize_file(from / "LUTs" / "big.mlut", size);
  // ru_maxrss is the highest resident size so far, in KiB on Linux, and never falls. Only the
  // growth during the copy says anything, so it is read before and after.
  const auto peak_kib = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  const auto before = peak_kib();
  // Here true means success, the opposite of open_archive, whose result is true when it holds an
  // error.
  ASSERT_TRUE(copy_directory_tree(from.string(), (root / "dest").string()));
  // The bound is 16 MiB, a quarter of the file: a copy through a fixed buffer stays well below it,
  // while reading all 64 MiB into memory would not.
  EXPECT_LT(peak_kib() - before, 16 * 1024) << "KiB more at the peak";
  const auto copy = root / "dest" / "LUTs" / "big.mlut";
  EXPECT_EQ(std::filesystem::file_size(copy), size);
  std::ifstream in(copy, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "start");
  std::filesystem::remove(copy);
}

// Serves a known body from the test server and logs a client in, so that each test starts with a
// valid token for the bundle routes.
class BundleDownloads : public test::BundleTest {
 protected:
  void SetUp() override {
    BundleTest::SetUp();
    body.resize(300000);
    // The bytes run through all 256 values, as 7 is odd, and then repeat: 0, 7, 14 and so on. Zero
    // and newline bytes are among them, so a transfer that treats the body as text would change
    // it.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    std::ofstream(server.files_dir() / kBundleFileName, std::ios::binary) << body;
    server.set_config({{"bearer_required", true}, {"slow_seconds", 10}});
    client = make_client();
    // The file and the server settings are in place before the login, whose token the downloads
    // then present as their bearer.
    test::resolved(client->login(false));
    token = client->get_access_token();
    ASSERT_FALSE(token.empty());
  }

  std::string body;
  network::Client::Pointer client;
  std::string token;
};

TEST_F(BundleDownloads, BearerTokenProgressAndAPrivateFolder) {
  BundleUpdatesManager manager(bundle_url(server.url("/files")), client->get_user(), token);
  // The second and third options are the speed limit and its period: a transfer below 1 byte per
  // second for 5 seconds is given up.
  manager.set_download_options({5, 1, 5, server.ca_file()});
  std::vector<float> progress;
  auto future = manager.download([&](float p) { progress.push_back(p); });
  // The callback writes to the progress vector while the download runs, so the vector is read only
  // after this wait.
  test::wait_for(future);
  const std::filesystem::path path = test::resolved(future);

  EXPECT_EQ(path.filename(), kBundleFileName);
  // The path has the form tmp/lumidrex-bundle-XXXXXX/file: each download gets a folder of its own,
  // open to its owner only.
  EXPECT_EQ(path.parent_path().parent_path(), tmp);
  EXPECT_TRUE(path.parent_path().filename().string().starts_with("lumidrex-bundle-"));
  EXPECT_EQ(std::filesystem::status(path.parent_path()).permissions(), std::filesystem::perms::owner_all);
  EXPECT_EQ(read_file(path).value_or(""), body);
  EXPECT_EQ(server.requests().back()["bearer"], token);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FLOAT_EQ(progress.back(), 100.0f);
  // The token is a credential and must not reach the log, not even as part of a logged request.
  EXPECT_EQ(log_since_start().find(token), std::string::npos);

  // The call is given the path of the file but also has to remove the private folder around it, or
  // tmp would not be empty.
  remove_bundle_file(path.string());
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// Without a total there is nothing to compute a percentage from, so the callback is not called at
// all, not even with 0 or 100.
TEST_F(BundleDownloads, WithoutAnnouncedSizeNoProgressIsReported) {
  std::vector<float> progress;
  const auto path = download_bundle_file(server.url(std::string("/unsized/") + kBundleFileName), token,
                                         [&](float p) { progress.push_back(p); }, {5, 1, 5, server.ca_file()});
  ASSERT_TRUE(path) << path.error().message();
  EXPECT_EQ(read_file(*path).value_or(""), body);
  EXPECT_TRUE(progress.empty()) << progress.size();
  remove_bundle_file(*path);
}

TEST_F(BundleDownloads, DownloadPastItsLimitFails) {
  struct Case {
    std::string route;       // announcing the length or not
    std::uint64_t max_size;  // the body has 300000 bytes
    bool fails;
  };
  // The unsized route announces no length, so there the limit can only take effect on the bytes
  // received. The last two rows show that a body of exactly max_size bytes is accepted.
  const Case cases[] = {{"/files/", 100000, true},
                        {"/unsized/", 100000, true},
                        {"/files/", 300000, false},
                        {"/unsized/", 300000, false}};
  for (const auto& c : cases) {
    const auto url = server.url(c.route + kBundleFileName);
    BundleDownloadOptions options{5, 1, 5, server.ca_file()};
    options.max_size = c.max_size;
    // The query is added for the request only; the expected message holds the URL without it, so
    // that secrets in a query do not end up in error texts.
    const auto result = download_bundle_file(url + "?k=secret", token, {}, options);
    if (!c.fails) {
      ASSERT_TRUE(result) << c.route << ": " << result.error().message();
      EXPECT_EQ(read_file(*result).value_or(""), body);
      remove_bundle_file(*result);
      continue;
    }
    ASSERT_FALSE(result) << c.route;
    EXPECT_EQ(result.error().value(), 400) << c.route;
    EXPECT_EQ(result.error().message(), "Lumidrex error: Bundle " + url + " is larger than 100000 bytes") << c.route;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << c.route;
  }
}

// A folder is removed only if its name is a known prefix plus exactly six letters or digits, it is
// a real folder of this user, and no running download holds it. Each decoy below breaks one of
// these conditions.
TEST_F(BundleDownloads, StaleFoldersOfKilledUpdatesGoAndNothingElse) {
  const auto outside = root / "outside";
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "keep.txt") << "keep";
  const auto folder = [&](const std::string& name) {
    std::filesystem::create_directories(tmp / name);
    return tmp / name;
  };
  // Left by killed updates: a download with its bundle, a subfolder and a link out, and an
  // empty extraction.
  const auto download = folder("lumidrex-bundle-Ab12Cd");
  std::ofstream(download / kBundleFileName) << "part of a bundle";
  std::filesystem::create_directories(download / "sub" / "deeper");
  // Removal has to delete this link itself and not follow it; keep.txt is read at the end to prove
  // that.
  std::filesystem::create_directory_symlink(outside, download / "sub" / "out");
  folder("lumidrex-extract-9zZ000");
  // Not ours: other names, a link, a file, a folder of another user.
  for (const auto name : {"lumidrex-bundle-Ab12C", "lumidrex-bundle-Ab12Cd7", "lumidrex-bundle-Ab.2Cd",
                          "lumidrex-other-Ab12Cd", "tmpAb12Cd", "lumidrex-bundle-"}) {
    folder(name);
  }
  // This name and the next fit the pattern completely, so only the kind of the entry can spare
  // them.
  std::filesystem::create_directory_symlink(outside, tmp / "lumidrex-bundle-Link01");
  std::ofstream(tmp / "lumidrex-extract-File01") << "a file";
  const bool as_root = ::geteuid() == 0;  // only root can give a folder away
  if (as_root) {
    ASSERT_EQ(::chown(folder("lumidrex-bundle-Other1").c_str(), 65534, 65534), 0);
  }
  std::set<std::filesystem::path> made;
  // The snapshot is taken before the download starts, so that in_use can recognise the download's
  // folder as the one not listed here.
  for (const auto& e : std::filesystem::directory_iterator(tmp)) made.insert(e.path());
  // In use: a download of this process in progress, which holds its folder locked.
  server.set_config({{"slow_seconds", 3}});
  BundleUpdatesManager manager(bundle_url(server.url("/slow")), client->get_user(), token);
  manager.set_download_options({5, 1, 5, server.ca_file()});
  auto future = manager.download({});
  const auto in_use = [&] {
    for (const auto& e : std::filesystem::directory_iterator(tmp)) {
      if (!made.contains(e.path())) return e.path();
    }
    return std::filesystem::path();
  };
  // The cleanup must not run before the download has made its folder, or the test would prove
  // nothing about folders in use.
  ASSERT_TRUE(test::wait_until([&] { return !in_use().empty(); }));
  const auto running = in_use();

  // The two are lumidrex-bundle-Ab12Cd, with all its contents, and lumidrex-extract-9zZ000.
  EXPECT_EQ(remove_stale_bundle_folders(), 2u);
  std::set<std::string> expected = {"lumidrex-bundle-Ab12C", "lumidrex-bundle-Ab12Cd7", "lumidrex-bundle-Ab.2Cd",
                                    "lumidrex-other-Ab12Cd", "tmpAb12Cd", "lumidrex-bundle-",
                                    "lumidrex-bundle-Link01", "lumidrex-extract-File01",
                                    running.filename().string()};
  if (as_root) expected.insert("lumidrex-bundle-Other1");
  std::set<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(tmp)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, expected);
  EXPECT_EQ(read_file(outside / "keep.txt").value_or(""), "keep");

  // The download went on undisturbed.
  test::wait_for(future);
  const std::filesystem::path path = test::resolved(future);
  EXPECT_EQ(path.parent_path(), running);
  EXPECT_TRUE(read_file(path).value_or("") == body);
  // A finished download still keeps its folder from the cleanup; it goes only when
  // remove_bundle_file is called for it.
  EXPECT_EQ(remove_stale_bundle_folders(), 0u);
  remove_bundle_file(path.string());
  EXPECT_FALSE(std::filesystem::exists(running));
}

// The codes tell the failures apart: 403 for a refused token, 600 for other HTTP statuses, and 400
// when the transfer itself fails. None of them may leave a folder in tmp.
TEST_F(BundleDownloads, EveryStatusOutside2xxAndEveryBrokenTransferIsAnError) {
  const auto file = std::string("/files/") + kBundleFileName;
  // The same file over plain HTTP, which has to be refused for its scheme even though the token is
  // valid.
  const auto plain = "http://127.0.0.1:" + std::to_string(server.port()) + file;
  struct Case {
    std::string url;
    std::string token;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {server.url(file), "", 403, "403 forbidden"},
      {server.url(file), "not-a-token", 403, "403 forbidden"},
      {server.url("/status/404?k=secret"), token, 600,
       "Lumidrex error: Bundle " + server.url("/status/404") + " could not be retrieved: HTTP status 404"},
      {server.url("/status/500"), token, 600,
       "Lumidrex error: Bundle " + server.url("/status/500") + " could not be retrieved: HTTP status 500"},
      {server.url(std::string("/truncated/") + kBundleFileName), token, 400, "Transferred a partial file"},
      {server.url(std::string("/slow/") + kBundleFileName), token, 400,
       "Timeout was reached"},  // below the speed limit
      {plain, token, 400, "Unsupported protocol"},
  };
  for (const auto& c : cases) {
    // The limit: 1 MB/s for 1 s, which the slow route does not reach.
    const auto result = download_bundle_file(c.url, c.token, {}, {5, 1000000, 1, server.ca_file()});
    ASSERT_FALSE(result) << c.url;
    EXPECT_EQ(result.error().value(), c.code) << c.url;
    EXPECT_EQ(result.error().message(), c.message) << c.url;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << c.url;
  }
}

}  // namespace
}  // namespace lumidrex::common::profile
