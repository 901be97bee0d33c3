/*
 * Checks the film and print profile storages on real SQLite files in a test container folder,
 * reading results back through the storage itself and through a second SQLite connection, the
 * sqlite command line and Python scripts. Tests about a profile's file store rows with
 * update_profile, change the disk, then build a new storage over the same database, because
 * construction is when the files are checked and is_actual is refreshed. Log checks take a LogMark
 * before the action they examine. An update_profile result that tests false means success.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>
#include <tuple>

#include "StorageTestSupport.h"
#include "db/MessagePack.h"
#include "film/FilmSchema.h"
#include "lumidrex/catalogue/film/ProfileStorage.h"
#include "lumidrex/core/Hash.h"

namespace lumidrex {
namespace {

namespace fs = std::filesystem;
using platform::film::ProfileStorage;
using test::film_record;

std::string fixture(const std::string& name) { return std::string(PROFILE_FIXTURES_DIR) + "/" + name; }

// (revision, is_actual, caption) of every row of an id, by revision.
std::vector<std::tuple<int, bool, std::string>> rows_of(const std::string& database, const std::string& id) {
  // A separate read-only connection shows what was committed to the file, without going through
  // the storage under test. Sorting by revision lets the result be compared with a fixed list.
  SQLite::Database db(database, SQLite::OPEN_READONLY);
  SQLite::Statement q(db, R"(SELECT "revision", "is_actual", "caption" FROM "profiles" WHERE "id" = ? ORDER BY "revision")");
  q.bind(1, id);
  std::vector<std::tuple<int, bool, std::string>> rows;
  while (q.executeStep()) rows.emplace_back(q.getColumn(0).getInt(), q.getColumn(1).getInt() != 0, q.getColumn(2).getString());
  return rows;
}

class FilmStorage : public test::StorageTest {
 protected:
  std::string database() const { return container + "/film_profiles_1_4.db"; }

  // A profile whose file is a copy of a fixture in the container's film LUT folder.
  common::profile::ProfileInfo with_file(const std::string& id, const std::string& fixture_name) {
    // The local path starts with a slash and is relative to the container, so it is appended as
    // plain text. The folder is created through dir, which must therefore name the same place as
    // container.
    auto p = film_record(id, 1);
    p.local_path = "/LUTs/film/" + std::to_string(fnv1a64(id)) + ".mlut";
    fs::create_directories(dir / "LUTs" / "film");
    fs::copy_file(fixture(fixture_name), container + p.local_path, fs::copy_options::overwrite_existing);
    return p;
  }
};

TEST_F(FilmStorage, SchemaMatchesTheDeclaration) {
  ProfileStorage film(container, false);
  platform::print::ProfileStorage print(container, false);
  for (const auto& path : {database(), container + "/print_profiles_1_4.db"}) {
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(test::sqlite_cli(path, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY rowid"),
              "profiles\ntime_keys\ninstance\n");
    // cid|name|type|notnull|dflt_value|pk
    EXPECT_EQ(test::sqlite_cli(path, "PRAGMA table_info(profiles)"),
              "0|index|INTEGER|1||1\n"
              "1|ordered_index|INTEGER|1||0\n"
              "2|updated_at|INTEGER|1||0\n"
              "3|id|TEXT|1||0\n"
              "4|caption|TEXT|1||0\n"
              "5|hash|INTEGER|1||0\n"
              "6|revision|INTEGER|1||0\n"
              "7|is_actual|INTEGER|1|1|0\n"
              "8|data|BLOB|1||0\n"
              "9|db_version|INTEGER|1|0|0\n"
              "10|is_published|INTEGER|1|0|0\n"
              "11|is_video_enabled|INTEGER|1|1|0\n"
              "12|is_photo_enabled|INTEGER|1|1|0\n"
              "13|color_type|INTEGER|1|0|0\n"
              "14|film_type|INTEGER|1|0|0\n");
    EXPECT_EQ(test::sqlite_cli(path, "PRAGMA table_info(time_keys)"),
              "0|index|INTEGER|1||1\n1|instance_id|INTEGER|1||0\n2|updated_at|INTEGER|1||0\n3|hash|INTEGER|1||0\n"
              "4|time|INTEGER|1||0\n");
    EXPECT_EQ(test::sqlite_cli(path, "PRAGMA table_info(instance)"),
              "0|index|INTEGER|1||1\n1|instance_id|INTEGER|1||0\n2|updated_at|INTEGER|1||0\n3|hash|INTEGER|1||0\n");
    // name|unique, with the indexed columns; the UNIQUE "index" column brings its automatic index.
    const std::string indexes = test::sqlite_cli(
        path,
        "SELECT l.name || '|' || l.\"unique\" || '|' || (SELECT group_concat(name, ',') FROM pragma_index_info(l.name)) "
        "FROM sqlite_schema s, pragma_index_list(s.name) l WHERE s.type = 'table' ORDER BY l.name");
    // Each line is index name, unique flag and columns. Apart from the automatic indexes only (id,
    // revision) is unique, which lets one id have several rows as long as their revisions differ;
    // UpdateRules relies on this when it expects revisions 3 and 5 side by side.
    EXPECT_EQ(indexes,
              "idx_instance|0|index\n"
              "idx_instance_hash|0|hash\n"
              "idx_profiles_actual|0|hash,is_actual,db_version\n"
              "idx_profiles_table_db_version|0|db_version\n"
              "idx_profiles_table_hash|0|hash\n"
              "idx_profiles_table_id|1|id,revision\n"
              "idx_profiles_table_ordered_index|0|ordered_index\n"
              "idx_time_keys_time|0|instance_id,time\n"
              "sqlite_autoindex_instance_1|1|index\n"
              "sqlite_autoindex_profiles_1|1|index\n"
              "sqlite_autoindex_time_keys_1|1|index\n");
    const auto schema = test::sqlite_cli(path, ".schema profiles");
    EXPECT_NE(schema.find(R"("index" INTEGER PRIMARY KEY NOT NULL UNIQUE)"), std::string::npos) << schema;
  }
}

TEST_F(FilmStorage, HashAndDataAgainstIndependentReaders) {
  ProfileStorage storage(container, false);
  const std::vector<std::string> ids = {"abc", "", "Kodak Vision3 250D", "Fuji \xc3\xa9terna \xe2\x98\x83", "x'; DROP TABLE profiles; --"};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto p = film_record(ids[i], static_cast<int>(i) + 1);
    p.expand_mode = 2;
    p.expand_impact = 0.5f;
    p.exports_count = 7;
    ASSERT_FALSE(storage.update_profile(p, false)) << ids[i];
  }
  // FNV-1a written out in Python, as the signed 64-bit pattern, against the stored column.
  const std::string script = R"(
import sqlite3, sys
def fnv(b):
    h = 0xcbf29ce484222325
    for c in b:
        h = ((h ^ c) * 0x100000001b3) & 0xffffffffffffffff
    return h - (1 << 64) if h >= (1 << 63) else h
db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
bad = [r[0] for r in db.execute('SELECT id, hash FROM profiles') if fnv(r[0].encode()) != r[1]]
print(len(list(db.execute('SELECT 1 FROM profiles'))), len(bad))
)";
  // The script prints the row count, then the number of rows whose stored hash differs from its
  // own: five ids, no mismatch.
  EXPECT_EQ(test::run_capture({test::python(), "-c", script, database()}), "5 0\n");
  // SQLite integers are signed 64-bit, so a hash with the top bit set is stored as a negative
  // number: 16654208175385433931 minus 2^64 gives -1792535898324117685.
  EXPECT_EQ(test::sqlite_cli(database(), "SELECT hash FROM profiles WHERE id = 'abc'"), "-1792535898324117685\n");
  EXPECT_EQ(test::sqlite_cli(database(), "SELECT hash FROM profiles WHERE id = ''"),
            std::to_string(static_cast<std::int64_t>(0xcbf29ce484222325ULL)) + "\n");

  // The data column decodes with python3-msgpack into the record's JSON form.
  const std::string decode = R"(
import sqlite3, sys, json, msgpack
db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
out = {r[0]: msgpack.unpackb(r[1], raw=False, strict_map_key=False) for r in db.execute('SELECT id, data FROM profiles')}
print(json.dumps(out))
)";
  const auto decoded = nlohmann::json::parse(test::run_capture({test::python(), "-c", decode, database()}));
  ASSERT_EQ(decoded.size(), ids.size());
  for (const auto& id : ids) {
    auto stored = storage.get_profile(id, -1);
    ASSERT_TRUE(stored) << id;
    EXPECT_EQ(decoded.at(id), nlohmann::json(*stored)) << id;
    // Literal checks catch a field that is missing or misnamed on both sides of the comparison
    // above. exports_count is stored one level down, as count inside exports.
    EXPECT_EQ(decoded.at(id).at("expand_mode"), 2);
    EXPECT_EQ(decoded.at(id).at("exports").at("count"), 7);
  }
}

TEST_F(FilmStorage, UpdateRules) {
  struct Stored {
    int revision;
    bool published;
    int db_version;
  };
  struct Case {
    const char* name;
    std::optional<Stored> stored;
    int revision;
    bool published;
    bool force;
    std::vector<std::tuple<int, bool, std::string>> rows;  // afterwards, by revision
    int got_revision;                                      // what get_profile returns
  };
  // A write happens when there is no row, the incoming revision is higher, force is set, the
  // published flag differs or the stored db_version is older; otherwise the row stays. A higher
  // revision replaces the earlier row: 1 then 2 leaves just 2. A forced lower one is added beside
  // it: 5 then 3 leaves both, and get_profile with -1 still returns 5. Revision 70000 would become
  // 4464 if cut to 16 bits, so it shows that the full number is kept.
  const Case cases[] = {
      {"no row", std::nullopt, 1, true, false, {{1, true, "new"}}, 1},
      {"higher revision", Stored{1, true, 1110}, 2, true, false, {{2, true, "new"}}, 2},
      {"same revision", Stored{2, true, 1110}, 2, true, false, {{2, true, "old"}}, 2},
      {"same revision forced", Stored{2, true, 1110}, 2, true, true, {{2, true, "new"}}, 2},
      {"lower revision", Stored{5, true, 1110}, 3, true, false, {{5, true, "old"}}, 5},
      {"lower revision forced", Stored{5, true, 1110}, 3, true, true, {{3, true, "new"}, {5, true, "old"}}, 5},
      {"published flag changed", Stored{2, true, 1110}, 2, false, false, {{2, true, "new"}}, 2},
      {"older writer", Stored{2, true, 1000}, 2, true, false, {{2, true, "new"}}, 2},
      {"revision above 16 bits", Stored{70000, true, 1110}, 70000, true, false, {{70000, true, "old"}}, 70000},
      {"revision above 16 bits, higher", Stored{70000, true, 1110}, 70001, true, false, {{70001, true, "new"}}, 70001},
  };
  ProfileStorage storage(container, false);
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "rule-" + std::to_string(n++);
    if (c.stored) {
      ASSERT_FALSE(storage.update_profile(film_record(id, c.stored->revision, c.stored->published, "old"), false));
      // The db_version column is set directly in the database to imitate a row left by another
      // writer. The end of the block closes this connection before the tested call needs to write.
      SQLite::Database db(database(), SQLite::OPEN_READWRITE);
      SQLite::Statement q(db, R"(UPDATE "profiles" SET "db_version" = ? WHERE "id" = ?)");
      q.bind(1, c.stored->db_version);
      q.bind(2, id);
      q.exec();
    }
    // Taken after the preparation, whose own "is updated" line would otherwise satisfy the log
    // check below.
    test::LogMark mark;
    EXPECT_FALSE(storage.update_profile(film_record(id, c.revision, c.published, "new"), c.force)) << c.name;
    EXPECT_EQ(rows_of(database(), id), c.rows) << c.name;
    auto got = storage.get_profile(id, -1);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->revision, c.got_revision) << c.name;
    // Works out from the expected rows whether the call wrote. "same revision" leaves a single
    // "old" row, so the log must say "is actual"; "higher revision" leaves "new", so it must say
    // "is updated".
    const bool wrote = std::get<2>(c.rows.front()) == "new" || c.rows.size() > 1;
    const std::string line = " **** ProfileStorage[film_profiles_1_4.db] profile " + id + (wrote ? " is updated" : " is actual");
    EXPECT_NE(mark.since().find(line), std::string::npos) << c.name;
  }
}

TEST_F(FilmStorage, ListOrderIndexAndTestMode) {
  ProfileStorage storage(container, false);
  auto hidden = film_record("b-photo-only", 1);
  hidden.is_video_enabled = false;
  ASSERT_FALSE(storage.update_profile(film_record("c", 1), false));
  ASSERT_FALSE(storage.update_profile(film_record("a", 1), false));
  ASSERT_FALSE(storage.update_profile(hidden, false));
  ASSERT_FALSE(storage.update_profile(film_record("d-draft", 1, false), false));

  // One row is left out for having video disabled and one for being unpublished. An index is the
  // position in this list.
  EXPECT_EQ(storage.get_profile_ids(-1), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(storage.get_profile_index("a"), 0);
  EXPECT_EQ(storage.get_profile_index("c"), 1);
  EXPECT_EQ(storage.get_profile_index("unknown"), -1);
  // Not listed, but still found by id.
  EXPECT_TRUE(storage.get_profile("b-photo-only", -1));
  EXPECT_TRUE(storage.get_profile("d-draft", -1));

  // The variable is read at each call, whatever its value.
  ::setenv("LUMIDREX_TEST_MODE_PROFILES", "", 1);
  // Test mode adds the unpublished draft but still leaves out the profile with video disabled.
  EXPECT_EQ(storage.get_profile_ids(-1), (std::vector<std::string>{"a", "c", "d-draft"}));
  ::unsetenv("LUMIDREX_TEST_MODE_PROFILES");
  EXPECT_EQ(storage.get_profile_ids(-1), (std::vector<std::string>{"a", "c"}));

  auto missing = storage.get_profile("nothing", -1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().value(), 602);
  EXPECT_EQ(missing.error().message(), "Film profile has not been found...");
}

TEST_F(FilmStorage, IsActualFollowsTheProfileFile) {
  auto profile = with_file("kodak", "film_full.mlut");  // file: expand mode 3, impact 0.75
  auto other = with_file("fuji", "film_bare.mlut");
  {
    ProfileStorage storage(container, false);
    ASSERT_FALSE(storage.update_profile(profile, false));
    ASSERT_FALSE(storage.update_profile(other, false));
    // Storing a profile does not read its file: expand_mode is still -1, the value that the next
    // opening fills in.
    EXPECT_EQ(storage.get_profile("kodak", -1)->expand_mode, -1);
  }
  {
    // Reopening writable completes the expand settings from the file.
    ProfileStorage storage(container, false);
    auto got = storage.get_profile("kodak", -1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->expand_mode, 3);
    EXPECT_FLOAT_EQ(got->expand_impact, 0.75f);
    EXPECT_EQ(storage.get_profile_ids(-1), (std::vector<std::string>{"fuji", "kodak"}));
    EXPECT_EQ(storage.get_profile_index("kodak"), 1);
  }
  fs::remove(container + profile.local_path);
  {
    ProfileStorage storage(container, false);
    auto got = storage.get_profile("kodak", -1);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().value(), 602);
    EXPECT_EQ(storage.get_profile_ids(-1), (std::vector<std::string>{"fuji"}));
    // The row is kept with its position, and only is_actual drops to 0, which hides it from both
    // get_profile and the list.
    EXPECT_EQ(test::sqlite_cli(database(), "SELECT ordered_index, is_actual FROM profiles WHERE id = 'kodak'"), "1|0\n");
  }
  fs::copy_file(fixture("film_full.mlut"), container + profile.local_path);
  {
    // The file alone does not bring the profile back; storing it again does.
    ProfileStorage storage(container, false);
    EXPECT_FALSE(storage.get_profile("kodak", -1));
    // The revision equals the stored one, which would normally leave the row alone; a row that is
    // no longer actual is brought back all the same.
    ASSERT_FALSE(storage.update_profile(profile, false));
    EXPECT_TRUE(storage.get_profile("kodak", -1));
    EXPECT_EQ(storage.get_profile_ids(-1), (std::vector<std::string>{"fuji", "kodak"}));
  }
}

// A catalogue larger than SQLite's page cache: the start-up check still refreshes is_actual.
TEST_F(FilmStorage, StartUpCheckOfALargeCatalogue) {
  // Every tenth of the 5000 rows points at a missing file, so 500 must lose is_actual and 4500
  // must stay.
  constexpr int kProfiles = 5000;
  { ProfileStorage create(container, false); }
  fs::create_directories(dir / "LUTs" / "film");
  fs::copy_file(fixture("film_bare.mlut"), dir / "LUTs" / "film" / "common.mlut");
  {
    SQLite::Database db(database(), SQLite::OPEN_READWRITE);
    // One transaction avoids a commit per row. SQLiteCpp rolls back a transaction that is
    // destroyed uncommitted, so the commit at the end is required.
    SQLite::Transaction transaction(db);
    for (int i = 0; i < kProfiles; ++i) {
      auto p = film_record("stock-" + std::to_string(10000 + i), 1);
      // The padding alone is 5000 * 400 = 2,000,000 bytes, which helps bring the file above the
      // size asserted below.
      p.description = std::string(400, 'd');
      p.expand_mode = 0;  // nothing to complete from the file
      p.local_path = i % 10 == 0 ? "/LUTs/film/missing.mlut" : "/LUTs/film/common.mlut";
      platform::film::impl::ProfileRow row;
      row.id = p.id;
      row.caption = p.caption;
      row.hash = fnv1a64(p.id);
      row.revision = p.revision;
      row.db_version = platform::film::kFilmDbVersion;
      row.is_published = true;
      row.data = platform::db::to_data(p);
      platform::film::impl::film_tables().profiles.insert(db, row, false);
    }
    transaction.commit();
  }
  // SQLite's default page cache is about 2000 KiB, so a database beyond 2 MiB does not fit in it
  // whole; a smaller one would not exercise the case.
  ASSERT_GT(fs::file_size(database()), 2u * 1024 * 1024);

  ProfileStorage storage(container, false);
  const auto ids = storage.get_profile_ids(-1);
  ASSERT_EQ(ids.size(), kProfiles * 9u / 10);
  // stock-10000 has i = 0 and points at the missing file, so the list starts at 10001. The last
  // id, with i = 4999, is at position 4500 - 1 = 4499.
  EXPECT_EQ(ids.front(), "stock-10001");
  EXPECT_EQ(storage.get_profile("stock-10000", -1).error().value(), 602);
  EXPECT_EQ(storage.get_profile_index("stock-14999"), kProfiles * 9 / 10 - 1);
}

TEST_F(FilmStorage, LocalPathMustStayInsideTheLutFolder) {
  fs::create_directories(dir / "LUTs" / "film");
  // Both copies are valid profile files, so outside.mlut can be refused for its place only, not
  // for its content or absence.
  fs::copy_file(fixture("film_full.mlut"), dir / "outside.mlut");
  fs::copy_file(fixture("film_full.mlut"), dir / "LUTs" / "film" / "inside.mlut");
  struct Case {
    const char* local_path;
    bool actual;
  };
  // Backslashes, a missing leading slash and a "." step are accepted spellings of one file. The
  // path with two ".." steps begins in the right folder but resolves to /outside.mlut, so checking
  // the prefix alone would not be enough.
  const Case cases[] = {
      {"/LUTs/film/inside.mlut", true},
      {"\\LUTs\\film\\inside.mlut", true},
      {"LUTs/film/./inside.mlut", true},
      {"/outside.mlut", false},
      {"/LUTs/film/../../outside.mlut", false},
      {"", false},
      {"/LUTs/film/missing.mlut", false},
  };
  {
    ProfileStorage storage(container, false);
    int n = 0;
    for (const auto& c : cases) {
      auto p = film_record("path-" + std::to_string(n++), 1);
      p.local_path = c.local_path;
      ASSERT_FALSE(storage.update_profile(p, false));
    }
  }
  test::LogMark mark;
  ProfileStorage storage(container, false);
  int n = 0;
  for (const auto& c : cases) {
    const auto got = storage.get_profile("path-" + std::to_string(n++), -1);
    EXPECT_EQ(static_cast<bool>(got), c.actual) << c.local_path;
    if (got) {
      // The value 3 comes from the file, so the path was not just accepted but opened in that
      // spelling.
      EXPECT_EQ(got->expand_mode, 3) << c.local_path;
    }
  }
  EXPECT_NE(mark.since().find("is outside the LUTs folder"), std::string::npos);
}

TEST_F(FilmStorage, MigratesAnOlderDatabaseKeepingRows) {
  // An older profiles table: no colour or film type, an obsolete column, no indexes.
  SQLite::Database old(database(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  old.exec(R"(CREATE TABLE "profiles" ("index" INTEGER PRIMARY KEY NOT NULL, "ordered_index" INTEGER NOT NULL,
      "updated_at" INTEGER NOT NULL, "id" TEXT NOT NULL, "caption" TEXT NOT NULL, "hash" INTEGER NOT NULL,
      "revision" INTEGER NOT NULL, "is_actual" INTEGER NOT NULL DEFAULT 1, "data" BLOB NOT NULL,
      "db_version" INTEGER NOT NULL DEFAULT 0, "is_published" INTEGER NOT NULL DEFAULT 0,
      "is_video_enabled" INTEGER NOT NULL DEFAULT 1, "is_photo_enabled" INTEGER NOT NULL DEFAULT 1, "obsolete" TEXT))");
  const auto record = film_record("old-one", 4);
  const auto data = nlohmann::json::to_msgpack(nlohmann::json(record));
  // Key 7 is not what a new table would hand out first, so finding it afterwards shows that the
  // row was carried over with its key. is_actual is left to its default of 1.
  SQLite::Statement insert(old, R"(INSERT INTO "profiles" ("index", "ordered_index", "updated_at", "id", "caption",
      "hash", "revision", "data", "db_version", "is_published") VALUES (7, 0, 1, ?, 'old caption', ?, 4, ?, 1100, 1))");
  insert.bind(1, record.id);
  insert.bind(2, static_cast<std::int64_t>(fnv1a64(record.id)));
  insert.bind(3, data.data(), static_cast<int>(data.size()));
  insert.exec();

  ProfileStorage storage(container, false);
  EXPECT_EQ(test::sqlite_cli(database(), "SELECT \"index\", id, caption, revision, color_type, film_type FROM profiles"),
            "7|old-one|old caption|4|0|0\n");
  EXPECT_EQ(test::sqlite_cli(database(), "SELECT count(*) FROM pragma_table_info('profiles') WHERE name = 'obsolete'"),
            "0\n");
  // Five named indexes and the automatic one for the UNIQUE key, as in the schema test. SQLite
  // cannot add UNIQUE to an existing column, so the table itself has been rebuilt.
  EXPECT_EQ(test::sqlite_cli(database(), "SELECT count(*) FROM pragma_index_list('profiles')"), "6\n");
  // The row has no file, so it is no longer actual; storing it again restores it.
  EXPECT_FALSE(storage.get_profile("old-one", -1));
  // The profile becomes readable although it still has no file: storing and fetching do not
  // require one, the check at opening does.
  ASSERT_FALSE(storage.update_profile(record, false));
  EXPECT_EQ(storage.get_profile("old-one", -1)->revision, 4);
}

TEST_F(FilmStorage, PrintStorageUsesItsOwnFileAndName) {
  test::LogMark mark;
  platform::print::ProfileStorage print(container, false);
  EXPECT_EQ(print.get_database_path(), container + "/print_profiles_1_4.db");
  ASSERT_FALSE(print.update_profile(film_record("print-1", 1), false));
  auto missing = print.get_profile("none", -1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Film profile has not been found...");
  EXPECT_NE(mark.since().find(" **** ProfileStorage[print_profiles_1_4.db] profile print-1 is updated"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(container + "/film_profiles_1_4.db"));
}

TEST_F(FilmStorage, MissingContainerIsLoggedAndConstructionGoesOn) {
  test::LogMark mark;
  const std::string gone = container + "/gone";
  ProfileStorage storage(gone, false);
  EXPECT_TRUE(storage.get_profile_ids(-1).empty());
  // 400 marks a failure to query, as opposed to 602 for a profile that is not there, so callers
  // can tell the two apart.
  EXPECT_EQ(storage.get_profile("x", -1).error().value(), 400);
  const auto log = mark.since();
  EXPECT_NE(log.find(" **** ProfileStorage[film_profiles_1_4.db] Error: storage container dir is not created " + gone +
                     " src/film/ProfileStorage:"),
            std::string::npos)
      << log;
}

TEST_F(FilmStorage, FailedListAndIndexQueriesLogAsTheyShould) {
  // A read-only storage over a file that does not exist: every query fails to open it.
  const std::string name = "failing_queries_probe.db";
  ProfileStorage storage(container, name, true);

  test::LogMark ids_mark;
  EXPECT_TRUE(storage.get_profile_ids(-1).empty());
  EXPECT_NE(ids_mark.since().find(" **** ProfileStorage[" + name + "] Error: unknown\n"), std::string::npos)
      << ids_mark.since();

  test::LogMark index_mark;
  EXPECT_EQ(storage.get_profile_index("kodak"), -1);
  // A failed index query answers -1 like an unknown id and logs nothing, unlike the list query
  // above, which logs an error.
  EXPECT_EQ(index_mark.since().find("ProfileStorage[" + name + "]"), std::string::npos) << index_mark.since();
  EXPECT_FALSE(fs::exists(container + "/" + name));
}


// Render threads share one storage: writers and readers at once. Every list a reader gets is
// a whole state (sorted, each id once) and, at the end, every write is there.
TEST_F(FilmStorage, ThreadsShareOneStorage) {
  ProfileStorage storage(container, false);
  constexpr int writers = 3, per_writer = 6;
  // Set to the full number before a thread starts; counting up inside the writers could let a
  // reader see 0 and stop early.
  std::atomic<int> writing{writers};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // w is captured by value because the loop goes on changing it while earlier threads run.
  for (int w = 0; w < writers; ++w)
    threads.emplace_back([&, w] {
      for (int i = 0; i < per_writer; ++i)
        if (storage.update_profile(film_record("w" + std::to_string(w) + "-" + std::to_string(i), 1), false)) ++failures;
      // Lowered after the writer's last store, so readers go on as long as a write may still come.
      --writing;
    });
  for (int r = 0; r < 2; ++r)
    threads.emplace_back([&] {
      while (writing > 0) {
        const auto ids = storage.get_profile_ids();
        // Equal ids are neighbours in a sorted list, so adjacent_find detects duplicates; the sort
        // check comes first for that reason.
        if (!std::is_sorted(ids.begin(), ids.end()) || std::adjacent_find(ids.begin(), ids.end()) != ids.end())
          ++failures;
        for (const auto& id : ids)
          if (!storage.get_profile(id, -1)) ++failures;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  const auto ids = storage.get_profile_ids();
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(writers * per_writer));
  std::vector<std::int32_t> order;
  // Positions are collected per id and sorted, so two profiles that had been given the same
  // position would appear as equal neighbours.
  for (const auto& id : ids) order.push_back(storage.get_profile_index(id));
  std::sort(order.begin(), order.end());
  EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end()) << "display positions are distinct";
}

}  // namespace
}  // namespace lumidrex
