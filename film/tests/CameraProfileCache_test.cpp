/*
 * Checks the cache that turns camera profile files into shared GPU lookup tables. Tests copy or
 * write profiles into a temporary folder, ask the cache for them and judge the answer by pointer
 * identity, entry count, texel values and new log text. Together they fix what makes two requests
 * the same, what clear releases, that failures store nothing, that storage paths and cache folders
 * cannot leave their root, and that concurrent requests share one load.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/film/CameraProfileCache.h"
#include "lumidrex/gpu/CLutTransform.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/gpu/opencl/OpenCL.h"
#include "lumidrex/testing/Environment.h"
#include "lumidrex/testing/ProfileFixtures.h"
#include "lumidrex/testing/ProgramFixture.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

namespace fs = std::filesystem;
namespace fx = test::fixtures;

std::string fixture(const std::string& name) { return std::string(PROFILE_FIXTURES_DIR) + "/" + name; }

// Reads the whole log. Tests note its size before an action and search just the text behind that
// offset, so a line from an earlier step cannot satisfy them; lines_before is therefore a count of
// bytes.
std::string log_text() {
  std::ifstream in(log_path(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Meaningful as a difference between two calls, since other holders of the queue are counted too.
cl_uint reference_count(const void* queue) {
  cl_uint count = 0;
  clGetCommandQueueInfo(static_cast<cl_command_queue>(const_cast<void*>(queue)), CL_QUEUE_REFERENCE_COUNT,
                        sizeof count, &count, nullptr);
  return count;
}

// GoogleTest builds a new fixture for each test, so the cache starts empty and the expected sizes
// count the test's own entries.
class CameraProfileTest : public test::QueueFixture {
 protected:
  void SetUp() override {
    QueueFixture::SetUp();
    dir = test::make_temp_dir("camera-profile");
  }
  void TearDown() override {
    // Cleared before the base class tears down, because entries hold references to command queues.
    cache.clear();
    QueueFixture::TearDown();
    fs::remove_all(dir);
  }

  // Returns a private copy that a test may overwrite without touching the fixture. The new name
  // may contain folders, which are created first.
  std::string copy_fixture(const std::string& name, const std::string& as) {
    const auto target = dir / as;
    fs::create_directories(target.parent_path());
    fs::copy_file(fixture(name), target, fs::copy_options::overwrite_existing);
    return target.string();
  }

  CameraProfileCache cache;
  fs::path dir;
  StreamColorSpace space;
};

TEST_F(CameraProfileTest, ProfileBecomesA3DLutOfItsOwnSize) {
  // camera_full.clut holds the inverted 8-bit picture of 4 tiles: 16 levels, level l = l / 16.
  const auto profile = cache.get(queue, copy_fixture("camera_full.clut", "full.clut"), "", space, 2);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->get_kind(), 2);
  EXPECT_EQ(profile->get_color_space().id, "rec_709_g22");
  const auto transform = profile->get_transform();
  ASSERT_TRUE(transform);
  EXPECT_EQ(transform->get_lut_type(), CLut::Type::lut_3d);
  EXPECT_EQ(transform->get_lut_size(), 16u);
  std::vector<float> texels;
  // get_bytes returns an error that converts to false on success, hence ASSERT_FALSE.
  ASSERT_FALSE(transform->get_texture()->get_bytes(texels));
  ASSERT_EQ(texels.size(), 16u * 16 * 16 * 4);
  // Entry (r, g, b) is the picture's pixel at those levels, an 8-bit value over 256.
  const auto pixel = [](int level) { return std::lround((1.0 - level / 16.0) * 255.0) / 256.0; };
  // By the formula above, level 0 gives 255 / 256, level 8 gives 127.5 rounded up to 128 and so
  // 0.5, and level 15 gives 15.94 rounded to 16 and so 0.0625.
  for (int b = 0; b < 16; ++b)
    for (int g = 0; g < 16; ++g)
      for (int r = 0; r < 16; ++r) {
        // Red runs fastest, then green, then blue: entry (1, 2, 3) is number 1 + 32 + 768 = 801
        // and starts at float 3204.
        const float* p = &texels[static_cast<std::size_t>(r + 16 * g + 256 * b) * 4];
        ASSERT_NEAR(p[0], pixel(r), 1e-6);
        ASSERT_NEAR(p[1], pixel(g), 1e-6);
        ASSERT_NEAR(p[2], pixel(b), 1e-6);
      }
}

TEST_F(CameraProfileTest, SameKeyGivesTheSameProfileWithoutReadingAgain) {
  const auto path = copy_fixture("camera_bare.clut", "bare.clut");
  const auto first = cache.get(queue, path, "", space, 2);
  ASSERT_TRUE(first);
  // The file turns unreadable: a second read would fail, so an answer means no read happened.
  std::ofstream(path, std::ios::trunc) << "not a profile";
  // Compares the pointers, so an equal but newly loaded profile would fail as well.
  EXPECT_EQ(cache.get(queue, path, "", space, 2), first);
  StreamColorSpace copy = space;
  copy.name = "another name";  // not part of the key
  EXPECT_EQ(cache.get(queue, path, "", copy, 2), first);
  EXPECT_EQ(cache.size(), 1u);

  // After clear the profile loads again; the old one stays valid for its holders.
  fx::Properties props{{"nsid", "again"}};
  // Puts a readable profile back in place of the broken text; otherwise the load after clear would
  // fail.
  std::ofstream(path, std::ios::trunc) << fx::lut_packet(platform::LutFileKind::camera, props,
                                                         {fx::base64(fx::square_lut_png(4, fx::LutVariant::warm))});
  cache.clear();
  const auto second = cache.get(queue, path, "", space, 2);
  ASSERT_TRUE(second);
  // first is still held, so its address cannot have been reused and the inequality proves a new
  // object.
  EXPECT_NE(second, first);
  EXPECT_TRUE(first->get_transform()->get_texture());
}

// Starts from one base request and changes a single part of the key each time: colour space id,
// colour space type, kind and queue.
TEST_F(CameraProfileTest, EveryKeyPartLoadsItsOwnProfile) {
  const auto path = copy_fixture("camera_bare.clut", "bare.clut");
  const auto base = cache.get(queue, path, "", space, 2);
  ASSERT_TRUE(base);

  StreamColorSpace other_id = space;
  other_id.id = "arri_logc3";
  StreamColorSpace other_type = space;
  other_type.type = QVRT_Camera;
  // Borrowed from the device cache and given back at the end, after the entry using it has been
  // dropped.
  const void* other_queue = gpu_device_cache::instance().get_default_command_queue();
  ASSERT_NE(other_queue, queue);

  const auto by_id = cache.get(queue, path, "", other_id, 2);
  const auto by_type = cache.get(queue, path, "", other_type, 2);
  const auto by_kind = cache.get(queue, path, "", space, 3);
  const auto by_queue = cache.get(other_queue, path, "", space, 2);
  for (const auto& p : {by_id, by_type, by_kind, by_queue}) {
    ASSERT_TRUE(p);
    EXPECT_NE(p, base);
  }
  EXPECT_EQ(by_id->get_color_space().id, "arri_logc3");
  EXPECT_EQ(by_kind->get_kind(), 3);
  EXPECT_EQ(by_queue->get_command_queue(), other_queue);
  // The base profile and the four variants.
  EXPECT_EQ(cache.size(), 5u);
  EXPECT_EQ(cache.get(queue, path, "", other_id, 2), by_id);

  // The entry keeps its queue retained until it is dropped.
  const cl_uint held = reference_count(other_queue);
  cache.clear();
  // by_queue still holds its profile here, so the one reference that goes belongs to the cache
  // entry and not to the profile.
  EXPECT_EQ(reference_count(other_queue), held - 1);
  gpu_device_cache::instance().return_command_queue(other_queue);
}

TEST_F(CameraProfileTest, KeysCompareExactly) {
  // Parts that a sum of hashes would merge: swapped path and colour-space id, kind against queue.
  StreamColorSpace a = space, b = space;
  const std::string p1 = copy_fixture("camera_full.clut", "one.clut");
  const std::string p2 = copy_fixture("camera_bare.clut", "two.clut");
  // Each id is the other file's path, so both keys contain the same two strings in opposite places
  // and an order-blind sum would make them equal.
  a.id = p2;
  b.id = p1;
  EXPECT_FALSE(profile_cache_key(queue, p1, a, 2) == profile_cache_key(queue, p2, b, 2));
  // q + 1 is just a different address and no queue, so building and comparing keys must treat the
  // pointer as a plain value.
  const auto* q = static_cast<const char*>(queue);
  EXPECT_FALSE(profile_cache_key(q, p1, a, 12) == profile_cache_key(q + 1, p1, a, 2));
  EXPECT_TRUE(profile_cache_key(queue, p1, a, 2) == profile_cache_key(queue, p1, a, 2));

  // Through the cache: each file keeps its own profile (inverted against identity).
  const auto inverted = cache.get(queue, p1, "", a, 2);
  const auto identity = cache.get(queue, p2, "", b, 2);
  ASSERT_TRUE(inverted);
  ASSERT_TRUE(identity);
  EXPECT_NE(inverted, identity);
  // Black maps to black through the identity and to near white through the inverted profile.
  std::vector<float> texels;
  ASSERT_FALSE(identity->get_transform()->get_texture()->get_bytes(texels));
  // The first float is the red of entry (0, 0, 0), that is, of black.
  EXPECT_EQ(texels[0], 0.0f);
  ASSERT_FALSE(inverted->get_transform()->get_texture()->get_bytes(texels));
  // Level 0 inverted is 255 in 8 bits, stored over 256.
  EXPECT_FLOAT_EQ(texels[0], 255.0f / 256.0f);
}

TEST_F(CameraProfileTest, FailuresAreLoggedAndNothingIsStored) {
  // An empty path gives a null profile.
  EXPECT_FALSE(cache.get(queue, "", "", space, 2));

  const std::string missing = (dir / "missing.clut").string();
  EXPECT_FALSE(cache.get(queue, missing, "", space, 2));
  EXPECT_NE(log_text().find(" **********  Camera Profile Cache error: file " + missing + " not found"),
            std::string::npos);

  // A folder passes the existence check and fails in the reader.
  fs::create_directories(dir / "folder.clut");
  EXPECT_FALSE(cache.get(queue, (dir / "folder.clut").string(), "", space, 2));

  // A profile without its payload, and one whose payload is no picture.
  const std::string bare = (dir / "nopayload.clut").string();
  // The packet is well formed but its payload list is empty.
  std::ofstream(bare) << fx::lut_packet(platform::LutFileKind::camera, {{"nsid", "empty"}}, {});
  const std::string bad = (dir / "badpayload.clut").string();
  // The payload is valid base64, so the failure comes later, when the decoded bytes turn out to be
  // no picture.
  std::ofstream(bad) << fx::lut_packet(platform::LutFileKind::camera, {{"nsid", "bad"}}, {fx::base64("no picture")});
  const auto lines_before = log_text().size();
  EXPECT_FALSE(cache.get(queue, bare, "", space, 2));
  EXPECT_FALSE(cache.get(queue, bad, "", space, 2));
  const std::string logged = log_text().substr(lines_before);
  EXPECT_NE(logged.find(" **********  Camera Profile Cache error: "), std::string::npos) << logged;
  // Failures are not remembered, so a later request for the same path tries the file again.
  EXPECT_EQ(cache.size(), 0u);

  // A payload that failed to load leaves the profile without a transform.
  CameraProfile profile(queue, space, 2);
  // Reading succeeds even for the bad payload; the error comes from load, which reports code 400.
  auto file = platform::read_clut_xmp(bad, "", true);
  ASSERT_TRUE(file);
  const Error error = profile.load(*file);
  EXPECT_EQ(error.value(), 400);
  EXPECT_FALSE(profile.get_transform());
}

TEST_F(CameraProfileTest, StoragePathsStayInsideTheirFolder) {
  const std::string storage = (dir / "container").string();
  copy_fixture("camera_bare.clut", "container/LUTs/camera/123.clut");
  copy_fixture("camera_bare.clut", "outside.clut");

  const auto inside = cache.get_in_storage(queue, storage, "/LUTs/camera/123.clut", "", space, 2);
  ASSERT_TRUE(inside);
  // Backslashes count as separators, so both spellings lead to one file and one cache entry.
  EXPECT_EQ(cache.get_in_storage(queue, storage, "LUTs\\camera\\123.clut", "", space, 2), inside);
  EXPECT_EQ(*profile_file_in_storage(storage, "/LUTs/camera/123.clut"), storage + "/LUTs/camera/123.clut");

  // The second path climbs from LUTs to the container and on to its parent. outside.clut exists
  // there, so the refusal comes from the path check and not from a missing file.
  for (const std::string escape : {"../outside.clut", "/LUTs/../../outside.clut", "..\\outside.clut"}) {
    const auto lines_before = log_text().size();
    EXPECT_FALSE(cache.get_in_storage(queue, storage, escape, "", space, 2)) << escape;
    EXPECT_EQ(profile_file_in_storage(storage, escape).error().value(), 605);
    EXPECT_NE(log_text().substr(lines_before).find(" **********  Camera Profile Cache error: "), std::string::npos);
  }
  EXPECT_FALSE(cache.get_in_storage(queue, storage, "", "", space, 2));
  // Just the profile inside the folder was stored; the refused paths left no entry.
  EXPECT_EQ(cache.size(), 1u);
}

// A cache folder from a state file is used only inside the storage folder; a storage folder
// that is not absolute anchors nothing.
TEST_F(CameraProfileTest, CacheFolderOutsideTheStorageIsNotUsed) {
  const std::string storage = (dir / "container").string();
  copy_fixture("camera_bare.clut", "container/LUTs/camera/123.clut");
  const auto outside = dir / "elsewhere";
  const auto inside = dir / "container" / "LUTs" / "camera" / "cache";
  // Both folders exist, so the outer one cannot be turned down merely for being absent.
  fs::create_directories(outside);
  fs::create_directories(inside);
  const auto files_in = [](const fs::path& folder) {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator{});
  };

  const auto lines_before = log_text().size();
  // The profile still loads; it is the cache folder alone that is ignored, with a line in the log.
  EXPECT_TRUE(cache.get_in_storage(queue, storage, "/LUTs/camera/123.clut", outside.string(), space, 2));
  EXPECT_EQ(files_in(outside), 0) << "the profile file cache wrote outside the storage folder";
  EXPECT_NE(log_text().substr(lines_before).find(" **********  Camera Profile Cache error: cache dir "),
            std::string::npos);

  // Without this the profile would come from memory, since the cache folder is not part of the
  // key, and nothing would be written to the inner folder.
  cache.clear();
  EXPECT_TRUE(cache.get_in_storage(queue, storage, "/LUTs/camera/123.clut", inside.string(), space, 2));
  EXPECT_GT(files_in(inside), 0) << "a cache folder inside the storage folder is used";

  // A relative storage folder, present under the working directory.
  cache.clear();
  // The process id keeps test processes that share a working directory apart.
  const fs::path relative = "camera-profile-relative-" + std::to_string(::getpid());
  fs::create_directories(relative / "LUTs" / "camera");
  fs::copy_file(fixture("camera_bare.clut"), relative / "LUTs" / "camera" / "123.clut");
  // The file is really there, so the null answer is due to the relative storage folder.
  EXPECT_FALSE(cache.get_in_storage(queue, relative.string(), "/LUTs/camera/123.clut", "", space, 2));
  fs::remove_all(relative);
}


// Render threads asking at once for one profile share one load.
TEST_F(CameraProfileTest, ThreadsAskingForOneProfileShareOneLoad) {
  const auto path = copy_fixture("camera_bare.clut", "bare.clut");
  // One slot per thread, sized up front, so the threads write without a lock and nothing moves
  // under them.
  std::vector<std::shared_ptr<CameraProfile>> got(4);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&, i] {
      // Spins until the flag is set, so the threads reach the cache at nearly the same moment and
      // not one by one as they are created.
      while (!go) {}
      got[i] = cache.get(queue, path, "", space, 2);
    });
  go = true;
  // Joining comes before the slots are read; it makes the threads' writes visible here.
  for (auto& t : threads) t.join();
  ASSERT_TRUE(got[0]);
  // One shared pointer in all slots shows that no thread received a profile of its own.
  for (const auto& profile : got) EXPECT_EQ(profile, got[0]);
  EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace lumidrex
