/*
 * Checks when CLutFile's id_hash follows its id and when it does not, and how its path is put
 * together. The copying tests plant a hash of 42 that does not belong to the id, so a hash carried
 * over can be told from one computed afresh. Copy construction carries it over, while assignment
 * and set compute it from the id.
 */
#include <gtest/gtest.h>

#include <limits>

#include "lumidrex/core/Hash.h"
#include "lumidrex/state/CLutFile.h"

namespace lumidrex::states {
namespace {

constexpr std::uint64_t all_bits = std::numeric_limits<std::uint64_t>::max();

// A fresh object's hash differs from the hash of its empty id, so the two states stay
// distinguishable.
TEST(CLutFile, DefaultHashHasAllBitsSet) {
  const CLutFile file;
  EXPECT_EQ(file.id_hash, all_bits);
  EXPECT_NE(file.id_hash, fnv1a64(""));
  EXPECT_TRUE(file.normalize);
  EXPECT_FALSE(file.is_exist);
}

TEST(CLutFile, CopyKeepsTheHashAssignmentRecomputesIt) {
  CLutFile source;
  source.id = "kodak";
  source.id_hash = 42;  // not the hash of the id
  source.is_exist = true;
  source.normalize = false;
  source.local_path = "LUTs/film/kodak.mlut";
  source.cache_dir_path = "/cache";
  source.storage_dir_path = "/store/";

  const CLutFile copy(source);
  EXPECT_EQ(copy.id_hash, 42u);

  CLutFile assigned;
  assigned = source;
  EXPECT_EQ(assigned.id_hash, fnv1a64("kodak"));
  EXPECT_EQ(assigned.id, "kodak");
  EXPECT_TRUE(assigned.is_exist);
  EXPECT_FALSE(assigned.normalize);
  EXPECT_EQ(assigned.local_path, source.local_path);
  EXPECT_EQ(assigned.get_cache_dir_path(), "/cache");
  EXPECT_EQ(assigned.storage_dir_path, "/store/");

  // A default reference assigned gives the hash of the empty text: the offset basis.
  assigned = CLutFile{};
  EXPECT_EQ(assigned.id_hash, 0xcbf29ce484222325ULL);
}

// An early return for self-assignment would leave 42 in place and fail here. Even an untouched
// object changes: its hash goes from all bits set to that of the empty text.
TEST(CLutFile, SelfAssignmentRecomputesTheHash) {
  CLutFile file;
  file.id = "kodak";
  file.id_hash = 42;  // as read from a file
  file.local_path = "LUTs/film/kodak.mlut";
  auto& self = file;
  file = self;
  EXPECT_EQ(file.id_hash, fnv1a64("kodak"));
  EXPECT_EQ(file.id, "kodak");
  EXPECT_EQ(file.local_path, "LUTs/film/kodak.mlut");

  CLutFile fresh;
  auto& fresh_self = fresh;
  fresh = fresh_self;
  EXPECT_EQ(fresh.id_hash, 0xcbf29ce484222325ULL);
}

// Row is a local type unknown to CLutFile, so set has to work from the members id and local_path
// alone.
TEST(CLutFile, SetTakesIdAndPath) {
  struct Row {
    std::string id, local_path;
  };
  CLutFile file;
  file.set(Row{"fuji", "LUTs/fuji.mlut"});
  EXPECT_EQ(file.get_id(), "fuji");
  EXPECT_EQ(file.local_path, "LUTs/fuji.mlut");
  EXPECT_EQ(file.id_hash, fnv1a64("fuji"));
}

// No separator is inserted, so storage_dir_path must bring its own trailing slash.
TEST(CLutFile, FullPathIsPlainConcatenation) {
  CLutFile file;
  file.local_path = "LUTs/a.mlut";
  EXPECT_EQ(file.full_path(), "LUTs/a.mlut");
  file.storage_dir_path = "/home/u/container";
  EXPECT_EQ(file.full_path(), "/home/u/containerLUTs/a.mlut");
  file.storage_dir_path = "/home/u/container/";
  EXPECT_EQ(file.full_path(), "/home/u/container/LUTs/a.mlut");
}

}  // namespace
}  // namespace lumidrex::states
