/*
 * Checks the ordered list of transforms a registry hands out: built-in entries at both ends and
 * print profiles between them. Some tests use the process-wide transform_registry(), others a
 * local TransformRegistry, and they compare ids through ids_of or whole entries with ==. The
 * storage tests put records into a real print database and rebuild the list from it. The
 * process-wide registry outlives a test, so the test that fills it puts the built-ins back at its
 * end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lumidrex/catalogue/film/ProfileStorage.h"
#include "lumidrex/state/TransformRegistry.h"
#include "lumidrex/testing/ContainerFixture.h"

namespace lumidrex {
namespace {

std::vector<std::string> ids_of(const std::vector<TransformEntry>& entries) {
  std::vector<std::string> ids;
  for (const auto& e : entries) ids.push_back(e.id);
  return ids;
}

// Expects the process-wide registry to hold exactly the three built-ins, so it depends on other
// tests in the process leaving it in that state.
TEST(TransformRegistry, BuiltInEntriesBeforeAnyContainer) {
  const auto entries = transform_registry().entries();
  struct Expected {
    const char* id;
    const char* name;
    bool compensate_paper, normalize, cineon_print_space;
  };
  const Expected expected[] = {
      {"linear", "Linear", false, true, false},
      {"cineon:film-log", "Cineon Film Log", true, false, true},
      {"kodak:endura-glossy:paper", "Kodak Endura Glossy Paper", false, false, false},
  };
  ASSERT_EQ(entries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& e = entries[i];
    EXPECT_EQ(e.id, expected[i].id);
    EXPECT_EQ(e.name, expected[i].name);
    EXPECT_EQ(e.path, "");
    EXPECT_EQ(e.id_hash, fnv1a64(expected[i].id));
    EXPECT_TRUE(e.is_function);
    EXPECT_EQ(e.compensate_paper, expected[i].compensate_paper) << e.id;
    EXPECT_EQ(e.normalize, expected[i].normalize) << e.id;
    EXPECT_FALSE(e.has_iso_index);
    EXPECT_EQ(e.cineon_print_space, expected[i].cineon_print_space) << e.id;
    EXPECT_TRUE(e.in_container);
  }
  EXPECT_EQ(transform_registry().find("cineon:film-log")->name, "Cineon Film Log");
  EXPECT_FALSE(transform_registry().find("Linear"));  // ids only, case-sensitive
  EXPECT_EQ(transform_registry().entry_at(2)->id, "kodak:endura-glossy:paper");
  // Valid indices here are 0 to 2, so 3 is the first one past the end and gives an empty result.
  EXPECT_FALSE(transform_registry().entry_at(3));
}

TEST(TransformRegistry, SingleProfileGoesBeforeTheLastEntry) {
  TransformRegistry registry;
  common::profile::ProfileInfo a;
  a.id = "a";
  a.caption = "A";
  a.local_path = "/LUTs/print/1.mlut";
  registry.add_print_profile(a);
  // Only the id changes; "b" shares caption and path with "a", which is enough because the check
  // below looks at ids alone.
  a.id = "b";
  registry.add_print_profile(a);
  // Each profile goes in just before the last entry, so "b" lands after "a" and the order of the
  // calls is kept.
  EXPECT_EQ(ids_of(registry.entries()),
            (std::vector<std::string>{"linear", "cineon:film-log", "a", "b", "kodak:endura-glossy:paper"}));
  // This call replaces the list instead of appending to it: five entries become the three
  // built-ins again.
  registry.add_builtin_transforms();
  EXPECT_EQ(registry.entries(), builtin_transforms());
}

using TransformRegistryStorage = test::ContainerTest;

TEST_F(TransformRegistryStorage, PrintProfilesInStorageOrderBetweenTheBuiltIns) {
  // Stored in the other order: the storage lists by id.
  const auto p2 = add_print(*user, "p2-kodak-2383", "Kodak 2383");
  // p1 is stored second but must come first in the list, which tells order by id from order of
  // insertion.
  const auto p1 = add_print(*user, "p1-fuji-3513", "Fuji 3513");

  add_print_profiles(*user);
  const auto entries = transform_registry().entries();
  ASSERT_EQ(ids_of(entries), (std::vector<std::string>{"linear", "cineon:film-log", "p1-fuji-3513", "p2-kodak-2383",
                                                        "kodak:endura-glossy:paper"}));
  // Index 2 is the first place after "linear" and "cineon:film-log".
  const auto& e = entries[2];
  EXPECT_EQ(e.name, "Fuji 3513");
  EXPECT_EQ(e.path, p1.local_path);
  // The file name is the decimal hash of the id, not the id itself, and the path is relative to
  // the container.
  EXPECT_EQ(e.path, "/LUTs/print/" + std::to_string(fnv1a64("p1-fuji-3513")) + ".mlut");
  EXPECT_EQ(e.id_hash, fnv1a64("p1-fuji-3513"));
  EXPECT_FALSE(e.is_function);
  EXPECT_TRUE(e.compensate_paper);
  EXPECT_FALSE(e.normalize);
  EXPECT_TRUE(e.has_iso_index);
  EXPECT_FALSE(e.cineon_print_space);
  EXPECT_TRUE(e.in_container);
  EXPECT_EQ(entries[3].name, "Kodak 2383");
  EXPECT_EQ(entries[3].path, p2.local_path);

  // A container whose print storage is empty changes nothing, not even the profiles above.
  auto empty = open_user("statefile-empty");
  // The return value counts the profiles added. With 0 the five entries from the first container
  // must survive.
  EXPECT_EQ(transform_registry().add_print_profiles(*empty), 0u);
  EXPECT_EQ(transform_registry().entries(), entries);

  // A second call rebuilds from scratch rather than adding twice.
  EXPECT_EQ(transform_registry().add_print_profiles(*user), 2u);
  EXPECT_EQ(transform_registry().entries(), entries);
  // Puts the shared registry back to the built-ins, so that a later test in this process doesn't
  // see these two profiles.
  transform_registry().add_builtin_transforms();
}

TEST_F(TransformRegistryStorage, ProfileThatFailsToLoadIsSkipped) {
  add_print(*user, "a", "A");
  add_print(*user, "b", "B");
  add_print(*user, "c", "C");
  // The row of "b" stays listed but its record no longer decodes.
  const auto db = user->get_print_storage()->get_database_path();
  // Changes the row directly in the database file, behind the storage's back, because
  // update_profile would write a record that decodes.
  test::run_capture({"sqlite3", db, "UPDATE profiles SET data = X'C1' WHERE id = 'b';"});
  // These two checks secure the setup: listing ids doesn't decode the records, so "b" is still
  // listed although loading it fails.
  ASSERT_EQ(user->get_print_storage()->get_profile_ids(-1), (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_FALSE(user->get_print_storage()->get_profile("b", -1));

  TransformRegistry registry;
  // Counts the profiles that loaded, not the ids listed: three ids, one failure, so 2.
  EXPECT_EQ(registry.add_print_profiles(*user), 2u);
  EXPECT_EQ(ids_of(registry.entries()),
            (std::vector<std::string>{"linear", "cineon:film-log", "a", "c", "kodak:endura-glossy:paper"}));
}

TEST_F(TransformRegistryStorage, ContainerWithoutPrintStorageChangesNothing) {
  // The makers must be gone before the container is opened. They are installed again right
  // afterwards for later tests, and the assertion below confirms that the open container still has
  // no print storage.
  platform::set_profile_storage_makers({});
  auto bare = open_user("statefile-bare");
  platform::install_profile_storages();
  ASSERT_FALSE(bare->get_print_storage());
  TransformRegistry registry;
  // One profile makes the list differ from the built-ins, so a call that wrongly reset the list
  // would be noticed.
  registry.add_print_profile(test::ContainerTest::lut_record("x", "X", "/LUTs/print/x.mlut"));
  const auto before = registry.entries();
  EXPECT_EQ(registry.add_print_profiles(*bare), 0u);
  EXPECT_EQ(registry.entries(), before);
}

// Rebuilds on some threads while others copy: every copy is one whole list.
TEST_F(TransformRegistryStorage, ReadersAlwaysCopyAWholeList) {
  add_print(*user, "p1", "P1");
  add_print(*user, "p2", "P2");
  TransformRegistry registry;
  registry.add_print_profiles(*user);
  const auto full = registry.entries();
  const auto builtins = builtin_transforms();
  ASSERT_EQ(full.size(), 5u);

  std::atomic<bool> done{false};
  // The threads only count mismatches; the main thread checks the totals once all of them have
  // joined.
  std::atomic<int> bad{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!done.load()) {
        const auto copy = registry.entries();
        // The writer switches between two lists, three built-ins or all five entries. A copy with
        // four entries, for example, would be a half-built list.
        if (copy != full && copy != builtins) ++bad;
        // Not finding "p1" is fine, since the writer may have just reset the list. When found, it
        // must equal the complete entry at index 2.
        if (auto p1 = registry.find("p1"); p1 && *p1 != full[2]) ++bad;
        ++reads;
      }
    });
  }
  std::thread writer([&] {
    for (int i = 0; i < 30; ++i) {
      registry.add_builtin_transforms();
      registry.add_print_profiles(*user);
    }
  });
  // The writer is joined before done is set, so the readers keep going through all 30 rebuilds.
  writer.join();
  done = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(bad.load(), 0);
  // Without a single read, a bad count of 0 would prove nothing.
  EXPECT_GT(reads.load(), 0);
  // Each round ends with add_print_profiles, so the final list is the full one.
  EXPECT_EQ(registry.entries(), full);
}

}  // namespace
}  // namespace lumidrex
