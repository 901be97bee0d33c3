/*
 * Checks how film profiles are found, cached and applied to an image, by FilmProfileKernel for the
 * film stock and FilmPrintProfileKernel for the print stock. The fixture builds a temporary
 * container folder with profile files; a State names the container, the path inside it and the
 * cache folder, and the kernels take their profile from the process-wide FilmProfileCache. Pixels
 * are compared with a numpy script or with other runs of the kernels, loads by the log text and by
 * pointer equality. The cache outlives a single test, so TearDown empties it; the entry counts
 * depend on that.
 */
#include "lumidrex/film/effects/FilmProfile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "FilmKernelFixture.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/testing/ProfileFixtures.h"

namespace lumidrex {
namespace {

namespace fs = std::filesystem;
namespace fx = test::fixtures;
using test::Image;
using fx::LutVariant;

// Reads the whole log. Tests note its size before an action and search only the text after that
// offset, so older lines cannot satisfy them.
std::string log_text() {
  std::ifstream in(log_path(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Bit-for-bit intent: no tolerance, and a NaN on either side makes the images differ. Width and
// height are not compared.
bool same_pixels(const Image& a, const Image& b) { return a.pixels == b.pixels; }

// A user container with the generated exposure profile (darker under, identity normal,
// brighter over) in LUTs/film, and its pictures for the numpy reference.
class FilmProfileTest : public test::FilmKernelTest {
 protected:
  // The cache folder's path also creates LUTs/film, which the copy of the profile needs. The
  // pictures go to the container's root, where Look::params() points the script.
  void SetUp() override {
    FilmKernelTest::SetUp();
    container = test::make_temp_dir("film-profile");
    fs::create_directories(container / "LUTs/film/cache");
    fs::copy_file(std::string(PROFILE_FIXTURES_DIR) + "/film_exposures.mlut", container / kExposures);
    for (const char* picture : {"darker.png", "identity.png", "brighter.png"})
      fs::copy_file(std::string(PROFILE_FIXTURES_DIR) + "/" + picture, container / picture);
  }
  // Entries left in the cache would add to the size() counts of later tests.
  void TearDown() override {
    FilmProfileCache::instance().clear();
    fs::remove_all(container);
    FilmKernelTest::TearDown();
  }

  // LUTs/film/<name>.mlut holding the pictures of the variants; returns its stored path.
  std::string write_profile(const std::string& name, const std::vector<LutVariant>& variants) const {
    const std::string local = "LUTs/film/" + name + ".mlut";
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(container / local, std::ios::trunc) << fx::film_profile_packet(name, variants);
    return local;
  }
  std::string picture(const char* name) const { return (container / name).string(); }
  std::string cache_dir() const { return (container / "LUTs/film/cache").string(); }

  // A film record of the stored path inside the container, compression and paper off.
  states::FilmProfile record(const std::string& local_path) const {
    states::FilmProfile r;
    r.compression_enabled = false;
    r.profile.storage_dir_path = container.string();
    r.profile.local_path = local_path;
    r.profile.cache_dir_path = cache_dir();
    return r;
  }
  // With the default iso of 0 only the normal stock counts; negative values lean toward under,
  // positive ones toward over.
  State state_with(const std::string& local_path, float iso = 0.0f) const {
    State s;
    s.film = record(local_path);
    s.film.iso_index = iso;
    return s;
  }

  // Relative to the container, the form in which a State stores it.
  static constexpr const char* kExposures = "LUTs/film/exposures.mlut";
  fs::path container;
};

// One case for the matches_reference overload that takes a vector of cases: apply() fills the
// kernel's State and params() gives the script the same values. It carries the container path
// because it has no access to the fixture.
struct Look {
  std::string container;
  float iso, opacity;
  bool compression;
  float impact;
  bool paper;

  void apply(State& state) const {
    auto& f = state.film;
    f.iso_index = iso;
    f.opacity.value = opacity;
    f.compression_enabled = compression;
    f.compression_impact.value = impact;
    f.compensate_paper = paper;
    f.profile.storage_dir_path = container;
    f.profile.local_path = "LUTs/film/exposures.mlut";
  }
  // The script gets the pictures and not the .mlut file, so a match also covers reading the
  // profile and the order of its stocks. The three keys must follow the file: darker under,
  // identity normal, brighter over.
  nlohmann::json params() const {
    return {{"iso", iso},
            {"opacity", opacity},
            {"compression", compression},
            {"impact", impact},
            {"paper", paper},
            {"under", container + "/darker.png"},
            {"normal", container + "/identity.png"},
            {"over", container + "/brighter.png"}};
  }
};

TEST_F(FilmProfileTest, MatchesNumpyForExposuresCompressionAndPaper) {
  const std::string c = container.string();
  const std::vector<Look> looks = {
      {c, 0.0f, 100, false, 100, false},  // the normal stock alone
      {c, -1.0f, 100, false, 100, false},  // toward under
      {c, 1.0f, 100, false, 100, false},   // toward over
      {c, 2.0f, 70, true, 100, false},     // compressed input and expanded output
      {c, -0.4f, 100, true, 35, true},     // paper compensation with a partial compression
      {c, 0.6f, 40, false, 100, true},     // paper, mixed with the source
  };
  // The kernel starts from a default State; the looks, with their profile path, reach it through
  // set_state.
  FilmProfileKernel kernel(queue, State{}, nullptr, nullptr, true);
  // Beyond [0, 1] the lookups mirror at the table's edges.
  EXPECT_TRUE(matches_reference(kernel, "FilmProfile_reference.py", looks, {test::ramp_image(17, 11, -0.2f, 1.2f)},
                                2e-5f));
}

TEST_F(FilmProfileTest, IsoZeroGivesExactlyTheNormalLut) {
  // The same normal stock between other under and over stocks, and between copies of itself.
  const std::string swapped = write_profile("swapped", {LutVariant::brighter, LutVariant::identity, LutVariant::darker});
  const std::string plain = write_profile("plain", {LutVariant::identity, LutVariant::identity, LutVariant::identity});
  const Image source = test::ramp_image(19, 13, -0.1f, 1.1f);
  for (const bool compression : {false, true}) {
    // An opacity of 80 mixes in the source, and both compression settings are run, so the exact
    // equality covers those steps as well as the lookup.
    State state = state_with(kExposures);
    state.film.compression_enabled = compression;
    state.film.opacity.value = 80.0f;
    FilmProfileKernel kernel(queue, state, nullptr, nullptr, true);
    // Without a profile the kernel copies its source, and the comparison below would say nothing
    // about the LUTs.
    ASSERT_TRUE(kernel.get_profile());
    const Image exposures = run(kernel, source);
    for (const auto& local : {swapped, plain}) {
      state.film.profile.local_path = local;
      kernel.set_state(state);
      EXPECT_TRUE(same_pixels(run(kernel, source), exposures)) << local << " compression " << compression;
    }
  }
}

TEST_F(FilmProfileTest, OneStopBlendsWithWeightOneMinusEToTheMinusTwo) {
  const std::string darker = write_profile("darker", {LutVariant::darker, LutVariant::darker, LutVariant::darker});
  const std::string brighter =
      write_profile("brighter", {LutVariant::brighter, LutVariant::brighter, LutVariant::brighter});
  // The expected blend is built from the kernel's own output: the normal stock alone, and each
  // side stock alone from a profile that holds the same variant three times and runs at iso 0.
  const Image source = test::ramp_image(16, 12);
  FilmProfileKernel kernel(queue, state_with(kExposures), nullptr, nullptr, true);
  const Image normal = run(kernel, source);
  const double weight = 1.0 - std::exp(-2.0);  // 0.8647
  for (const auto& [iso, side_profile] : {std::pair{-1.0f, darker}, std::pair{1.0f, brighter}}) {
    kernel.set_state(state_with(side_profile));
    const Image side = run(kernel, source);
    kernel.set_state(state_with(kExposures, iso));
    const Image blended = run(kernel, source);
    // Starting from a copy of the normal run keeps its alpha; the loop replaces only the colour
    // channels. A normal value of 0.5 with a side value of 0.3 becomes 0.5 - 0.2 * 0.8647 =
    // 0.3271.
    Image want = normal;
    for (std::size_t i = 0; i < want.pixels.size(); ++i) {
      if (i % 4 != 3) want.pixels[i] = static_cast<float>(normal.pixels[i] + (side.pixels[i] - normal.pixels[i]) * weight);
    }
    EXPECT_TRUE(test::images_near(blended, want, 2e-6f)) << "iso " << iso;
  }
}

TEST_F(FilmProfileTest, PrintProfileIgnoresCompression) {
  // Compression is switched on in both records, the print stock's and the film's, so it would show
  // whichever one the print kernel took it from.
  State state;
  state.print_options.print_media = record(kExposures);
  state.print_options.print_media.iso_index = 0.5f;
  state.print_options.print_media.compression_enabled = true;
  state.print_options.print_media.compression_impact.value = 100.0f;
  state.film.compression_enabled = true;
  FilmPrintProfileKernel print(queue, state, nullptr, nullptr, true);
  EXPECT_FALSE(print.get_record().compression_enabled);

  // The yardstick: a film kernel with the same file and the same iso, but compression off.
  State film = state_with(kExposures, 0.5f);
  FilmProfileKernel negative(queue, film, nullptr, nullptr, true);
  const Image source = test::ramp_image(13, 9);
  const Image without = run(negative, source);
  EXPECT_TRUE(same_pixels(run(print, source), without));
  print.set_state(state);  // set_state clears it as well
  EXPECT_FALSE(print.get_record().compression_enabled);
  EXPECT_TRUE(same_pixels(run(print, source), without));
  // Both stocks share the profile of their file.
  EXPECT_EQ(print.get_profile(), negative.get_profile());
}

TEST_F(FilmProfileTest, WithoutAUsableProfileTheSourceIsCopied) {
  // Values outside [0, 1] would be changed by a lookup, so an exact copy shows that no LUT was
  // applied.
  const Image source = test::ramp_image(9, 7, -0.3f, 1.3f);
  const std::string one_lut = write_profile("one", {LutVariant::darker});
  // This file exists and holds three LUTs, so only its place can rule it out:
  // LUTs/film/../../elsewhere resolves to a folder beside LUTs, still inside the container.
  fs::create_directories(container / "elsewhere");
  std::ofstream(container / "elsewhere/outside.mlut")
      << fx::film_profile_packet("outside", {LutVariant::darker, LutVariant::darker, LutVariant::darker});

  // logged is the text that must appear in the log, or empty if the case must add no line of its
  // own; held tells whether the kernel ends up with a profile. The last case shows that the two
  // questions differ: a profile may be held and still not be usable.
  struct Case {
    std::string local_path, logged;
    bool held;
  };
  const std::string missing = (container / "LUTs/film/missing.mlut").string();
  const std::vector<Case> cases = {
      {"", "", false},  // no profile: no log line
      {"LUTs/film/missing.mlut", " **********  Film Profile Cache error: file " + missing + " not found", false},
      {"LUTs/film/../../elsewhere/outside.mlut",
       " **********  Film Profile Cache error: Lumidrex error: Profile path LUTs/film/../../elsewhere/outside.mlut is "
       "outside the LUTs folder",
       false},
      // A leading separator is read relative to the container.
      {"/etc/passwd",
       " **********  Film Profile Cache error: Lumidrex error: Profile path etc/passwd is outside the LUTs folder",
       false},
      {one_lut, " **********  Film Profile Cache load: one: ", true},  // loaded and cached, but one LUT
  };
  for (const auto& c : cases) {
    // Taken before the kernel is built, because the constructor already asks the cache.
    const auto before = log_text().size();
    FilmProfileKernel kernel(queue, state_with(c.local_path, 1.0f), nullptr, nullptr, true);
    EXPECT_EQ(static_cast<bool>(kernel.get_profile()), c.held) << c.local_path;
    EXPECT_TRUE(same_pixels(run(kernel, source), source)) << c.local_path;
    const std::string logged = log_text().substr(before);
    if (c.logged.empty()) {  // other tests may log meanwhile: nothing of this one
      EXPECT_EQ(logged.find(container.string()), std::string::npos) << logged;
      EXPECT_EQ(logged.find("Film Profile Cache error: file  not found"), std::string::npos) << logged;
    } else {
      EXPECT_NE(logged.find(c.logged), std::string::npos) << c.local_path << ": " << logged;
    }
  }
  // Only the one-LUT profile was loaded; refused and missing files leave no entry.
  EXPECT_EQ(FilmProfileCache::instance().size(), 1u);
}

TEST_F(FilmProfileTest, CacheLoadsOncePerFileSpaceKindAndQueue) {
  auto& cache = FilmProfileCache::instance();
  const std::string path = (container / kExposures).string();
  const StreamColorSpace space;
  const auto before = log_text().size();
  // The 2 is the kind that FilmProfileKernel asks with too. A different number here would make a
  // separate entry, and the pointer comparison with the kernel below would fail.
  const auto first = cache.get(queue, path, cache_dir(), space, 2);
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->has_exposures());
  EXPECT_EQ(first->get_lut(FilmProfile::kNormal)->get_lut_type(), CLut::Type::lut_3d);
  EXPECT_EQ(first->get_lut(FilmProfile::kNormal)->get_lut_size(), 16u);
  // Indices 0 to 2 are the three exposures; one past them gives null.
  EXPECT_FALSE(first->get_lut(3));
  EXPECT_NE(log_text().substr(before).find(" **********  Film Profile Cache load: exposures: " + path +
                                           " from cache dir: " + cache_dir()),
            std::string::npos);
  // The reader wrote its cache entry into the cache folder.
  EXPECT_FALSE(fs::is_empty(cache_dir()));

  // The kernel asks with the same key and gets the same profile, also after the file turned
  // unreadable: no read happens.
  std::ofstream(path, std::ios::trunc) << "not a profile";
  FilmProfileKernel kernel(queue, state_with(kExposures), nullptr, nullptr, true);
  EXPECT_EQ(kernel.get_profile(), first);
  kernel.set_state(state_with(kExposures, 1.0f));
  EXPECT_EQ(kernel.get_profile(), first);

  // Another colour-space id or type, another kind or another queue: loaded again (here from
  // the cache folder's entry, since the file itself no longer parses).
  StreamColorSpace other_id = space, other_type = space;
  other_id.id = "aces_cct_ap1";
  other_type.type = QVRT_Camera;
  const void* other_queue = gpu_device_cache::instance().get_default_command_queue();
  // If both queues were the same, the last request below would find the first entry and the count
  // of 5 would be wrong.
  ASSERT_NE(other_queue, queue);
  for (const auto& other : {cache.get(queue, path, cache_dir(), other_id, 2),
                            cache.get(queue, path, cache_dir(), other_type, 2),
                            cache.get(queue, path, cache_dir(), space, 3),
                            cache.get(other_queue, path, cache_dir(), space, 2)}) {
    ASSERT_TRUE(other);
    // first is still held here, so its address cannot be reused and unequal pointers do mean
    // another profile.
    EXPECT_NE(other, first);
  }
  // The first entry plus the four variations.
  EXPECT_EQ(cache.size(), 5u);
  // A colour-space name is no part of the key.
  StreamColorSpace renamed = space;
  renamed.name = "another";
  EXPECT_EQ(cache.get(queue, path, cache_dir(), renamed, 2), first);

  // After clear the next refresh reads again; the kernel keeps what it holds until then.
  cache.clear();
  // Returned only after clear, when the cache no longer holds the profile loaded for this queue.
  gpu_device_cache::instance().return_command_queue(other_queue);
  EXPECT_EQ(kernel.get_profile(), first);
  // The file has been unreadable since the overwrite above, and the loads since then lived on the
  // entry in this folder. Removing it leaves nothing to read.
  fs::remove_all(cache_dir());
  // The State is the same as at construction, yet the profile is asked for again: clear makes the
  // held one stale for the next set_state.
  kernel.set_state(state_with(kExposures));
  EXPECT_FALSE(kernel.get_profile());  // the file is broken and no cache entry is left
  EXPECT_EQ(cache.size(), 0u);         // a failed load is not stored
  std::ofstream(path, std::ios::trunc) << fx::film_profile_packet(
      "again", {LutVariant::identity, LutVariant::identity, LutVariant::identity});
  // Works without another clear, because the failed attempt left nothing behind that could answer
  // in place of the repaired file.
  kernel.set_state(state_with(kExposures));
  ASSERT_TRUE(kernel.get_profile());
  EXPECT_NE(kernel.get_profile(), first);
}

TEST_F(FilmProfileTest, ThreadsAskingForOneProfileShareOneLoad) {
  const std::string path = (container / kExposures).string();
  // Sized before the threads start, so no element moves while they run; each thread writes its own
  // element, and the results are read only after the joins.
  std::vector<std::shared_ptr<FilmProfile>> got(4);
  std::vector<std::thread> threads;
  for (auto& profile : got) {
    threads.emplace_back([&] { profile = FilmProfileCache::instance().get(queue, path, "", StreamColorSpace{}, 2); });
  }
  for (auto& t : threads) t.join();
  ASSERT_TRUE(got[0]);
  // Equal pointers mean one shared load. Two threads that each loaded the file would hold
  // different objects, even with a single entry in the cache.
  for (const auto& profile : got) EXPECT_EQ(profile, got[0]);
  EXPECT_EQ(FilmProfileCache::instance().size(), 1u);
}

TEST_F(FilmProfileTest, CacheFolderOutsideTheContainerIsNotUsed) {
  const fs::path outside = test::make_temp_dir("film-profile-outside");
  State state = state_with(kExposures);
  // The profile itself stays inside the container; only the cache folder lies elsewhere. The load
  // must still succeed, write nothing to that folder and log why it was passed over.
  state.film.profile.cache_dir_path = outside.string();
  const auto before = log_text().size();
  FilmProfileKernel kernel(queue, state, nullptr, nullptr, true);
  EXPECT_TRUE(kernel.get_profile());
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_NE(log_text().substr(before).find("cache dir " + outside.string() + " is outside the container"),
            std::string::npos);
  fs::remove_all(outside);
}

}  // namespace
}  // namespace lumidrex
