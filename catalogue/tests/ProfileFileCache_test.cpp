/*
 * Exercises the cache that keeps a parsed film or camera profile as a .meta JSON file plus its
 * payload files. Most tests read a profile once through read_mlut_xmp or read_clut_xmp, which
 * fills the cache, then delete, replace or damage the profile or its entry and read again to see
 * which of the two served the result. Entry names are built from the profile's path and not its
 * content, so a read through the cache does not notice a changed profile.
 */
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "ProfileFileCache.h"
#include "lumidrex/catalogue/XmpLutFile.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/testing/ProfileFixtures.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

namespace fs = std::filesystem;
using platform::LutFileKind;
using platform::XmpLutFile;
namespace fx = test::fixtures;

std::string fixture(const std::string& name) { return std::string(PROFILE_FIXTURES_DIR) + "/" + name; }

// A missing file yields a marker text, so a comparison with expected content fails with a readable
// message and does not throw.
std::string bytes(const std::string& path) {
  auto data = read_file(path);
  return data ? *data : std::string("<missing>");
}

std::string text(const XmpLutFile::Payload& payload) { return std::string(payload.begin(), payload.end()); }

void put(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// A temporary folder with a copy of a fixture profile and a cache folder.
class ProfileFileCache : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::make_temp_dir("lumidrex-cache");
    cache_ = (root_ / "cache").string();
    fs::create_directories(cache_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string copy(const std::string& name) {
    const auto target = root_ / name;
    fs::copy_file(fixture(name), target);
    return target.string();
  }
  // The result has no extension; tests add .meta, .clut or .clut0 and so on to reach the single
  // files of an entry.
  std::string base(LutFileKind kind, const std::string& path) const {
    return platform::impl::cache_entry_base(kind, path, cache_);
  }
  std::vector<std::string> cache_files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(cache_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
  std::string cache_;
};

TEST(ProfileFileCacheNames, BaseNameJoinsFolderKindAndPathHash) {
  using platform::impl::cache_entry_base;
  const std::string path = "C:\\p\\a.mlut";
  const std::string expected = "C:\\c/mlut_" + std::to_string(fnv1a64(path));
  EXPECT_EQ(cache_entry_base(LutFileKind::film, path, "C:\\c"), expected);
  // One trailing slash is absorbed, while a trailing backslash counts as part of the name and
  // still gets a slash after it, as the next line shows.
  EXPECT_EQ(cache_entry_base(LutFileKind::film, path, "C:\\c/"), expected);
  EXPECT_EQ(cache_entry_base(LutFileKind::film, path, "C:\\c\\"), "C:\\c\\/mlut_" + std::to_string(fnv1a64(path)));
  EXPECT_EQ(cache_entry_base(LutFileKind::camera, "/l/a.clut", "/c"), "/c/clut_" + std::to_string(fnv1a64("/l/a.clut")));
  // The explicit FNV-1a of the bytes: "a" hashes to 0xaf63dc4c8601ec8c.
  EXPECT_EQ(cache_entry_base(LutFileKind::film, "a", "/c"), "/c/mlut_12638187200555641996");
  // Two spellings of one file are two entries.
  EXPECT_NE(cache_entry_base(LutFileKind::film, "/l/A.mlut", "/c"), cache_entry_base(LutFileKind::film, "/l/a.mlut", "/c"));
  EXPECT_NE(cache_entry_base(LutFileKind::film, "/l//a.mlut", "/c"), cache_entry_base(LutFileKind::film, "/l/a.mlut", "/c"));
}

TEST_F(ProfileFileCache, FilmReadWritesMetadataAndPayloadFiles) {
  const std::string path = copy("film_full.mlut");
  auto file = platform::read_mlut_xmp(path, cache_, false);
  ASSERT_TRUE(file.has_value()) << file.error().message();
  const std::string b = base(LutFileKind::film, path);
  // Payload files hold the decoded image bytes and are numbered from 0: warm, identity and gamma
  // become .clut0, .clut1 and .clut2.
  EXPECT_EQ(bytes(b + ".clut0"), bytes(fixture("warm.png")));
  EXPECT_EQ(bytes(b + ".clut1"), bytes(fixture("identity.png")));
  EXPECT_EQ(bytes(b + ".clut2"), bytes(fixture("gamma.png")));
  const std::string meta_text = bytes(b + ".meta");
  const auto meta = nlohmann::json::parse(meta_text);
  EXPECT_EQ(meta.dump(), meta_text);  // compact, keys sorted
  EXPECT_EQ(meta.at("lut_count"), 3);
  // Equal sizes are required first, because the loop advances an iterator over properties in step
  // with the JSON array and would otherwise run past its end.
  ASSERT_EQ(meta.at("meta").size(), file->properties.size());
  auto property = file->properties.begin();
  for (const auto& element : meta.at("meta")) {
    EXPECT_EQ(element.at("key"), property->first);
    EXPECT_EQ(element.at("type_id"), 65536);
    EXPECT_EQ(element.at("value"), property->second->toString());
    ++property;
  }
  // Written through temporary names renamed into place: nothing else is left behind.
  const std::string stem = fs::path(b).filename().string();
  EXPECT_EQ(cache_files(), (std::vector<std::string>{stem + ".clut0", stem + ".clut1", stem + ".clut2", stem + ".meta"}));
}

TEST_F(ProfileFileCache, CameraReadWritesOnePayloadFile) {
  const std::string path = copy("camera_full.clut");
  ASSERT_TRUE(platform::read_clut_xmp(path, cache_, false).has_value());
  const std::string b = base(LutFileKind::camera, path);
  EXPECT_EQ(bytes(b + ".clut"), bytes(fixture("inverted.png")));
  const auto meta = nlohmann::json::parse(bytes(b + ".meta"));
  // A camera profile has one payload, so its file has no number and the metadata no lut_count.
  EXPECT_FALSE(meta.contains("lut_count"));
  // 17 properties, two nodes of the attribute struct, three of the payload list, one qualifier.
  EXPECT_EQ(meta.at("meta").size(), 17u + 2u + 3u + 1u);
  const std::string stem = fs::path(b).filename().string();
  EXPECT_EQ(cache_files(), (std::vector<std::string>{stem + ".clut", stem + ".meta"}));
}

TEST_F(ProfileFileCache, NextReadUsesTheEntryWithoutTheProfileFile) {
  for (const char* name : {"film_full.mlut", "camera_full.clut"}) {
    SCOPED_TRACE(name);
    const bool film = std::string(name).ends_with(".mlut");
    const std::string path = copy(name);
    auto read = [&](bool ignore) {
      return film ? platform::read_mlut_xmp(path, cache_, ignore) : platform::read_clut_xmp(path, cache_, ignore);
    };
    auto first = read(false);
    ASSERT_TRUE(first.has_value());
    fs::remove(path);  // a parse would now fail
    auto second = read(false);
    ASSERT_TRUE(second.has_value()) << second.error().message();
    EXPECT_EQ(second->path, path);
    EXPECT_EQ(second->cache_dir, cache_);
    EXPECT_EQ(second->payloads, first->payloads);
    EXPECT_EQ(second->get_id(), first->get_id());
    EXPECT_EQ(second->get_revision(), first->get_revision());
    EXPECT_EQ(second->get_datetime(), first->get_datetime());
    ASSERT_EQ(second->properties.size(), first->properties.size());
    // at() throws for an unknown key; together with the equal sizes checked above, it shows that
    // both reads have the same keys.
    for (const auto& [key, value] : second->properties) {
      EXPECT_EQ(value->typeId(), Exiv2::xmpText) << key;
      EXPECT_EQ(value->toString(), first->properties.at(key)->toString()) << key;
    }
    // Bypassing the cache parses the file, which is gone.
    auto bypass = read(true);
    ASSERT_FALSE(bypass.has_value());
    EXPECT_EQ(bypass.error().value(), 602);
  }
}

TEST_F(ProfileFileCache, EntryStaysUntilACacheBypassingReadRewritesIt) {
  const std::string path = copy("camera_bare.clut");
  ASSERT_TRUE(platform::read_clut_xmp(path, cache_, false).has_value());
  // The profile is replaced at the same path, so it maps to the same entry, and the next read
  // still gets the fixture's id.
  put(path, fx::lut_packet(LutFileKind::camera, {{"nsid", "new"}}, {fx::base64("new payload")}));
  auto stale = platform::read_clut_xmp(path, cache_, false);
  ASSERT_TRUE(stale.has_value());
  EXPECT_EQ(stale->get_id(), "beta--raw");
  // Bypassing skips the lookup but still stores the parsed result, which the following cached read
  // must return.
  auto fresh = platform::read_clut_xmp(path, cache_, true);
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ(fresh->get_id(), "new");
  auto again = platform::read_clut_xmp(path, cache_, false);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->get_id(), "new");
  EXPECT_EQ(text(again->payloads.at(0)), "new payload");
}

TEST_F(ProfileFileCache, DamagedOrUnusableEntryLeadsToAReparseAndARewrite) {
  // damage receives the entry's base name and spoils one of its files after a good entry has been
  // written.
  struct Case {
    const char* what;
    LutFileKind kind;
    std::function<void(const std::string& base)> damage;
  };
  // Well formed, with a count that matches its empty list, yet a film entry without payloads must
  // not be accepted. Declared outside the table because a lambda captures it by reference and runs
  // later, in the loop.
  const std::string meta_of_empty = R"({"lut_count":0,"meta":[]})";
  const Case cases[] = {
      {"truncated film metadata", LutFileKind::film,
       [](const std::string& b) { put(b + ".meta", bytes(b + ".meta").substr(0, 40)); }},
      {"empty object", LutFileKind::film, [](const std::string& b) { put(b + ".meta", "{}"); }},
      {"not JSON", LutFileKind::film, [](const std::string& b) { put(b + ".meta", "\x00\x01garbage"); }},
      {"count as text", LutFileKind::film,
       [](const std::string& b) { put(b + ".meta", R"({"lut_count":"3","meta":[]})"); }},
      // Reproducer of a conversion beyond 64 bits (the fuzzer's input as it was).
      {"count beyond 64 bits", LutFileKind::film,
       [](const std::string& b) {
         // 184467440737095516152 is about ten times the largest unsigned 64-bit value, so the JSON
         // parser holds it as a floating-point number. Converting such a value straight to an
         // integer type is undefined behaviour in C++, so its range has to be checked first, as
         // for 1e300 below.
         put(b + ".meta",
             R"({"lut_count":184467440737095516152,"lut_":[{"key":"ormat","type_id":65535,"value":"png"}]})");
       }},
      {"count of 1e300", LutFileKind::film,
       [](const std::string& b) { put(b + ".meta", R"({"lut_count":1e300,"meta":[]})"); }},
      {"negative count", LutFileKind::film,
       [](const std::string& b) { put(b + ".meta", R"({"lut_count":-1,"meta":[]})"); }},
      {"meta element without value", LutFileKind::film,
       [](const std::string& b) { put(b + ".meta", R"({"lut_count":3,"meta":[{"key":"k"}]})"); }},
      {"missing payload file", LutFileKind::film, [](const std::string& b) { fs::remove(b + ".clut1"); }},
      {"zero payloads", LutFileKind::film, [&](const std::string& b) { put(b + ".meta", meta_of_empty); }},
      {"truncated camera metadata", LutFileKind::camera,
       [](const std::string& b) { put(b + ".meta", bytes(b + ".meta").substr(0, 25)); }},
      {"camera empty object", LutFileKind::camera, [](const std::string& b) { put(b + ".meta", "{}"); }},
      {"empty camera payload", LutFileKind::camera, [](const std::string& b) { put(b + ".clut", ""); }},
      {"missing camera payload", LutFileKind::camera, [](const std::string& b) { fs::remove(b + ".clut"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool film = c.kind == LutFileKind::film;
    const std::string path = (root_ / (film ? "p.mlut" : "p.clut")).string();
    // copy_file fails when the target exists, and cases of one kind share the path, so the file is
    // removed first.
    fs::remove(path);
    fs::copy_file(fixture(film ? "film_full.mlut" : "camera_full.clut"), path);
    auto read = [&] {
      return film ? platform::read_mlut_xmp(path, cache_, false) : platform::read_clut_xmp(path, cache_, false);
    };
    // Cases of one kind also share the cache entry, so this read may be served by what the case
    // before rewrote; either way a good entry exists before the damage.
    auto original = read();
    ASSERT_TRUE(original.has_value());
    const std::string b = base(c.kind, path);
    const std::string good_meta = bytes(b + ".meta");
    c.damage(b);

    auto reread = read();
    ASSERT_TRUE(reread.has_value()) << reread.error().message();
    EXPECT_EQ(reread->payloads, original->payloads);
    EXPECT_EQ(reread->get_id(), original->get_id());
    // The parse rewrote the entry, which now serves reads on its own.
    EXPECT_EQ(bytes(b + ".meta"), good_meta);
    // With the profile moved away a read can succeed only from the entry, which shows that the
    // payload files were restored too and not just the metadata compared above. The name is put
    // back before the assertions.
    fs::rename(path, path + ".away");
    auto cached = read();
    fs::rename(path + ".away", path);
    ASSERT_TRUE(cached.has_value()) << cached.error().message();
    EXPECT_EQ(cached->payloads, original->payloads);
  }
}

TEST_F(ProfileFileCache, UnwritableCacheFolderDoesNotFailTheRead) {
  const std::string path = copy("film_full.mlut");
  // The cache cannot be written, yet the parsed file is returned with its three payloads; the
  // folder is not created on the way.
  auto file = platform::read_mlut_xmp(path, (root_ / "no-such-folder").string(), false);
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->payloads.size(), 3u);
  EXPECT_FALSE(fs::exists(root_ / "no-such-folder"));
}

TEST_F(ProfileFileCache, PropertyTextThatIsNotUtf8FailsTheCacheWrite) {
  const std::string packet = fx::lut_packet(LutFileKind::film, {{"nsid", "ok"}}, {fx::base64("x")});
  auto file = platform::parse_mlut_xmp(packet, "/l/a.mlut", cache_, true);
  ASSERT_TRUE(file.has_value());
  // Exiv2 only yields valid UTF-8, so the record is written directly.
  file->properties.insert_or_assign(platform::xmp_property_key(LutFileKind::film, "nscaption"),
                                    std::make_unique<Exiv2::XmpTextValue>("bad \xC3\x28 text"));
  // 0xC3 opens a two-byte UTF-8 sequence and must be followed by a byte from 0x80 to 0xBF, which
  // 0x28 is not. nlohmann::json refuses such text when it is serialised, with type_error 316, and
  // store_cache_entry lets that exception pass to its caller.
  try {
    platform::impl::store_cache_entry(*file);
    ADD_FAILURE() << "stored a text that is not UTF-8";
  } catch (const nlohmann::json::type_error& e) {
    EXPECT_EQ(e.id, 316);
  }
}

}  // namespace
}  // namespace lumidrex
