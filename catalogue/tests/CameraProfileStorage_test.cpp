/*
 * Tests the camera profile storage through its public calls and, from the side, by reading or
 * changing its database file with the sqlite command line or a second connection. The cases cover
 * the declared schema, filtering by published state and version, replacement, publishing of
 * references, migration of an older file and records that cannot be decoded. Storage calls return
 * an error object that is false on success, hence ASSERT_FALSE around the writes.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "StorageTestSupport.h"
#include "lumidrex/catalogue/camera/ProfileStorage.h"
#include "lumidrex/core/Hash.h"

namespace lumidrex {
namespace {

using platform::camera::ProfileStorage;
using test::camera_record;

std::vector<std::string> ids_of(const std::vector<camera::ProfileInfo>& profiles) {
  std::vector<std::string> ids;
  for (const auto& p : profiles) ids.push_back(p.id);
  return ids;
}

// Collects the id of each record, not its name, for the vendor and model lists.
template <class T>
std::vector<std::string> names_of(const std::vector<T>& records) {
  std::vector<std::string> names;
  for (const auto& r : records) names.push_back(r.id);
  return names;
}

// Adds the path of the database file inside the test's container directory, so that a test can
// open the same file as the storage.
class CameraStorage : public test::StorageTest {
 protected:
  std::string database() const { return container + "/camera_profile_1_4.db"; }
};

// Constructing a writable storage is enough to create the schema. The expected texts pin down
// column order, types and defaults, so a change to the declaration has to be made here too.
TEST_F(CameraStorage, SchemaMatchesTheDeclaration) {
  ProfileStorage storage(container, false);
  const auto path = database();
  // Ordering by rowid lists the tables in the order they were created.
  EXPECT_EQ(test::sqlite_cli(path, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY rowid"),
            "vendors\nmodels\nformats\nprofiles\n");
  // cid|name|type|notnull|dflt_value|pk; "updated_at" defaults to the time the table was made.
  const auto profiles = test::sqlite_cli(path, "PRAGMA table_info(profiles)");
  // Dropping the last two digits leaves a prefix that tolerates the time between table creation
  // and this line: 1700000100 and 1700000199 both give 17000001.
  const auto now = std::to_string(static_cast<long long>(std::time(nullptr)) / 100);
  // The text is cut before updated_at, whose default changes with each run; that column is checked
  // by prefix and the rest by a second comparison.
  EXPECT_EQ(profiles.substr(0, profiles.find("7|updated_at")),
            "0|id|TEXT|1||1\n"
            "1|hash|INTEGER|1|0|0\n"
            "2|caption|TEXT|1||0\n"
            "3|is_published|INTEGER|1|0|0\n"
            "4|is_video_enabled|INTEGER|1|0|0\n"
            "5|is_photo_enabled|INTEGER|1|0|0\n"
            "6|db_version|INTEGER|1|0|0\n");
  EXPECT_NE(profiles.find("7|updated_at|INTEGER|1|" + now), std::string::npos) << profiles;
  EXPECT_EQ(profiles.substr(profiles.find("8|vendor_id")),
            "8|vendor_id|TEXT|1||0\n"
            "9|model_id|TEXT|1||0\n"
            "10|format_id|TEXT|1||0\n"
            "11|revision|INTEGER|1||0\n"
            "12|data|BLOB|1||0\n");
  EXPECT_EQ(test::sqlite_cli(path, "SELECT name || '|' || type || '|' || \"notnull\" || '|' || pk FROM pragma_table_info('vendors')"),
            "id|TEXT|1|1\nname|TEXT|1|0\nis_published|INTEGER|1|0\nupdated_at|INTEGER|1|0\ndata|BLOB|1|0\n");
  for (const char* table : {"models", "formats"}) {
    EXPECT_EQ(test::sqlite_cli(path, std::string("SELECT name || '|' || type || '|' || \"notnull\" || '|' || pk FROM "
                                                 "pragma_table_info('") + table + "')"),
              "id|TEXT|1|1\nname|TEXT|1|0\nvendor_id|TEXT|1|0\nis_published|INTEGER|1|0\nupdated_at|INTEGER|1|0\n"
              "data|BLOB|1|0\n")
        << table;
  }
  // Joins each table to its indexes and each index to its columns. The sqlite_autoindex entries
  // are made by SQLite itself for the TEXT primary keys; among the declared indexes only
  // idx_profile_id is unique.
  const std::string indexes = test::sqlite_cli(
      path,
      "SELECT l.name || '|' || l.\"unique\" || '|' || (SELECT group_concat(name, ',') FROM pragma_index_info(l.name)) "
      "FROM sqlite_schema s, pragma_index_list(s.name) l WHERE s.type = 'table' ORDER BY l.name");
  EXPECT_EQ(indexes,
            "idx_format_name|0|name\n"
            "idx_format_vendor_id|0|vendor_id\n"
            "idx_model_name|0|name\n"
            "idx_model_vendor_id|0|vendor_id\n"
            "idx_profile_caption|0|caption\n"
            "idx_profile_id|1|vendor_id,model_id,format_id\n"
            "idx_profiles_table_hash|0|hash\n"
            "idx_vendor_name|0|name\n"
            "sqlite_autoindex_formats_1|1|id\n"
            "sqlite_autoindex_models_1|1|id\n"
            "sqlite_autoindex_profiles_1|1|id\n"
            "sqlite_autoindex_vendors_1|1|id\n");
}

// Writes a published profile, a draft and one that stays out of the lists in either mode, then
// reads them normally and in test mode.
TEST_F(CameraStorage, ProfilesByIdPublishedAndTestMode) {
  {
    ProfileStorage storage(container, false);
    ASSERT_FALSE(storage.update_profile(camera_record("abc", "v1", "m1", "f1")));
    ASSERT_FALSE(storage.update_profile(camera_record("draft", "v1", "m1", "f2", false)));
    ASSERT_FALSE(storage.update_profile(camera_record("photo", "v1", "m1", "f3", true, false)));
    // SQLite integers are signed, so an unsigned hash with its top bit set reads back negative:
    // 16654208175385433931 minus 2^64 is the number expected here.
    EXPECT_EQ(test::sqlite_cli(database(), "SELECT hash FROM profiles WHERE id = 'abc'"), "-1792535898324117685\n");

    auto got = storage.get_profile("abc", -1);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, camera_record("abc", "v1", "m1", "f1"));
    EXPECT_EQ(storage.get_profile("draft", -1).error().value(), 602);
    EXPECT_EQ(storage.get_profile("draft", -1).error().message(), "Camera profile has not been found...");
    EXPECT_EQ(storage.get_profile("abc", 1111).error().value(), 602);  // stored by writer 1110
    EXPECT_EQ(ids_of(storage.get_profiles()), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(ids_of(storage.get_model_profiles("v1", "m1", -1)), (std::vector<std::string>{"abc"}));
    EXPECT_TRUE(storage.get_model_profiles("v1", "other", -1).empty());
  }
  // Test mode is noted when the storage is made.
  ::setenv("LUMIDREX_TEST_MODE_PROFILES", "0", 1);
  // The variable is removed right after construction, yet the draft stays visible below, which
  // shows that later reads do not consult the environment. Even the value "0" turns test mode on.
  ProfileStorage storage(container, true);
  ::unsetenv("LUMIDREX_TEST_MODE_PROFILES");
  EXPECT_TRUE(storage.is_test_mode());
  EXPECT_TRUE(storage.get_profile("draft", -1));
  EXPECT_EQ(ids_of(storage.get_profiles()), (std::vector<std::string>{"abc", "draft"}));
}

// Vendor, model and format together are unique, so a second id with the same three displaces the
// first instead of failing.
TEST_F(CameraStorage, SameVendorModelAndFormatReplacesTheOtherProfile) {
  ProfileStorage storage(container, false);
  ASSERT_FALSE(storage.update_profile(camera_record("first", "v", "m", "f")));
  ASSERT_FALSE(storage.update_profile(camera_record("second", "v", "m", "f")));
  EXPECT_EQ(storage.get_profile("first", -1).error().value(), 602);
  EXPECT_TRUE(storage.get_profile("second", -1));
  EXPECT_EQ(test::sqlite_cli(database(), "SELECT id FROM profiles"), "second\n");
}

// Vendors and models are listed only when a published profile refers to them. The three profiles
// cover a complete set, a draft, and one whose format is missing from the references written
// below.
TEST_F(CameraStorage, ReferencesArePublishedFromTheirProfiles) {
  ProfileStorage storage(container, false);
  ASSERT_FALSE(storage.update_profile(camera_record("p-good", "v-good", "m-good", "f-good")));
  ASSERT_FALSE(storage.update_profile(camera_record("p-draft", "v-draft", "m-draft", "f-draft", false)));
  ASSERT_FALSE(storage.update_profile(camera_record("p-gone", "v-good", "m-good", "f-gone")));

  camera::References refs;
  // v-draft is used only by a draft and v-empty by no profile, so neither may appear in the list.
  // The repeated v-good tests which of two records is kept.
  refs.vendors = {{"v-good", "Good", "", ""}, {"v-draft", "Draft", "", ""}, {"v-empty", "Empty", "", ""},
                  {"v-good", "Duplicate", "", ""}};
  refs.models = {{"m-good", "Good model", "", "", {}, "v-good"}, {"m-draft", "Draft model", "", "", {}, "v-draft"}};
  refs.formats = {{"f-good", 1, "v-good", {}, "Good format", ""},
                  {"f-other", 1, "v-good", {}, "Other format", ""},
                  {"f-draft", 1, "v-draft", {}, "Draft format", ""}};
  ASSERT_FALSE(storage.update_references(refs));

  EXPECT_EQ(names_of(storage.get_vendors()), (std::vector<std::string>{"v-good"}));
  EXPECT_EQ(storage.get_vendors().front().name, "Good");  // the first record of an id wins
  EXPECT_EQ(names_of(storage.get_models("v-good")), (std::vector<std::string>{"m-good"}));
  EXPECT_TRUE(storage.get_models("v-draft").empty());
  // Every format of a published vendor is published; the profile whose format is gone is withdrawn.
  EXPECT_EQ(test::sqlite_cli(database(), "SELECT id, is_published FROM formats ORDER BY id"),
            "f-draft|0\nf-good|1\nf-other|1\n");
  EXPECT_EQ(storage.get_profile("p-gone", -1).error().value(), 602);
  EXPECT_TRUE(storage.get_profile("p-good", -1));
}

// Opens a file in the older layout and expects the missing column, the hashes and the indexes to
// be added while the rows stay readable.
TEST_F(CameraStorage, MigratesRowsWithoutHash) {
  // An older file: profiles without the hash column and its index.
  {
    SQLite::Database old(database(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    old.exec(R"(CREATE TABLE "profiles" ("id" TEXT PRIMARY KEY NOT NULL, "caption" TEXT NOT NULL,
        "is_published" INTEGER NOT NULL DEFAULT 0, "is_video_enabled" INTEGER NOT NULL DEFAULT 0,
        "is_photo_enabled" INTEGER NOT NULL DEFAULT 0, "db_version" INTEGER NOT NULL DEFAULT 0,
        "updated_at" INTEGER NOT NULL DEFAULT 0, "vendor_id" TEXT NOT NULL, "model_id" TEXT NOT NULL,
        "format_id" TEXT NOT NULL, "revision" INTEGER NOT NULL, "data" BLOB NOT NULL))");
    int n = 0;
    // The versions lie below, at and above 1110, the version this storage writes. The counter
    // gives the rows the formats f0, f1 and f2, since equal ones would clash in the unique index
    // added later.
    for (const auto& [id, version] : std::vector<std::pair<std::string, int>>{{"old", 1100}, {"current", 1110}, {"later", 1111}}) {
      const auto record = camera_record(id, "v", "m", "f" + std::to_string(n++));
      const auto data = nlohmann::json::to_msgpack(nlohmann::json(record));
      SQLite::Statement insert(old, R"(INSERT INTO "profiles" ("id", "caption", "is_published", "is_video_enabled",
          "db_version", "vendor_id", "model_id", "format_id", "revision", "data") VALUES (?, ?, 1, 1, ?, ?, ?, ?, 3, ?))");
      insert.bind(1, id);
      insert.bind(2, record.caption);
      insert.bind(3, version);
      insert.bind(4, record.vendor_id);
      insert.bind(5, record.model_id);
      insert.bind(6, record.format_id);
      // A blob may contain zero bytes, so its length is passed explicitly.
      insert.bind(7, data.data(), static_cast<int>(data.size()));
      insert.exec();
    }
  }
  ProfileStorage storage(container, false);
  // Rows up to the current version get their hash filled in, while the one from a later version
  // keeps 0 and is not found by id below.
  EXPECT_EQ(test::sqlite_cli(database(), "SELECT id, hash FROM profiles ORDER BY id"),
            "current|" + std::to_string(static_cast<std::int64_t>(fnv1a64("current"))) + "\nlater|0\nold|" +
                std::to_string(static_cast<std::int64_t>(fnv1a64("old"))) + "\n");
  EXPECT_TRUE(storage.get_profile("old", -1));
  EXPECT_TRUE(storage.get_profile("current", -1));
  EXPECT_EQ(storage.get_profile("later", -1).error().value(), 602);
  // The indexes on caption, on hash and on vendor, model and format, plus the automatic one of the
  // primary key.
  EXPECT_EQ(test::sqlite_cli(database(), "SELECT count(*) FROM pragma_index_list('profiles')"), "4\n");
}

// A single bad row makes the whole list empty, although "a" still decodes; a lookup by id reports
// the decoder's own message.
TEST_F(CameraStorage, UndecodableRowEmptiesTheListAndIsLogged) {
  ProfileStorage storage(container, false);
  ASSERT_FALSE(storage.update_profile(camera_record("a", "v", "m", "f1")));
  ASSERT_FALSE(storage.update_profile(camera_record("b", "v", "m", "f2")));
  ASSERT_EQ(storage.get_profiles().size(), 2u);
  const struct {
    const char* name;
    std::string data;
    const char* text;
  } cases[] = {
      // Two MessagePack values in one blob: strict reading refuses it.
      {"two values", "\x01\x01", "parse error"},
      // 200,000 nested arrays: decoded by recursion they would overflow the stack.
      {"deep nesting", std::string(200000, '\x91') + "\xc0", "nesting deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // A separate connection overwrites the blob behind the storage's back. It closes with this
      // block, before the storage reads again.
      SQLite::Database db(database(), SQLite::OPEN_READWRITE);
      SQLite::Statement update(db, R"(UPDATE "profiles" SET "data" = ? WHERE "id" = 'b')");
      update.bind(1, c.data.data(), static_cast<int>(c.data.size()));
      // Exactly one changed row proves that the damage reached "b"; otherwise the checks below
      // would test intact data.
      ASSERT_EQ(update.exec(), 1);
    }
    // Taken after the update, so that only log lines written by the following reads are searched.
    test::LogMark mark;
    EXPECT_TRUE(storage.get_profiles().empty());
    EXPECT_NE(mark.since().find(" **** camera::ProfileStorage Error: "), std::string::npos);
    const auto one = storage.get_profile("b", -1);
    ASSERT_FALSE(one);
    EXPECT_EQ(one.error().value(), 400);
    EXPECT_NE(one.error().message().find(c.text), std::string::npos) << one.error().message();
  }
}

}  // namespace
}  // namespace lumidrex
