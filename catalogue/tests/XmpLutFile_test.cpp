/*
 * Checks the reading of XMP LUT files, .mlut for film and .clut for camera, from disk and from
 * packets in memory. Two outside programs, exiv2 and a python script with OpenCV, first confirm
 * what the fixtures contain, so the reader is not measured only against itself. The later tests
 * then cover getters, fallbacks, failures and threads. Payload items are base64 text in the packet
 * and become decoded bytes in payloads; items that are not decoded stay in properties under their
 * Exiv2 keys. Some tests change process-wide state, the time zone or standard error, and put it
 * back before they end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "lumidrex/catalogue/XmpLutFile.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/testing/ProfileFixtures.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

using platform::LutFileKind;
using platform::XmpLutFile;
namespace fx = test::fixtures;

std::string fixture(const std::string& name) { return std::string(PROFILE_FIXTURES_DIR) + "/" + name; }

// A missing file records a failure and reads as empty, because ASSERT cannot be used in a function
// that returns a value.
std::string file_bytes(const std::string& path) {
  auto data = read_file(path);
  EXPECT_TRUE(data.has_value()) << path;
  return data ? *data : std::string();
}

std::string text(const XmpLutFile::Payload& payload) { return std::string(payload.begin(), payload.end()); }

// Key and value of every datum as the exiv2 program prints them.
std::map<std::string, std::string> exiv2_datums(const std::string& path) {
  int code = -1;
  // -PXkv limits the output to XMP data and prints key and value only, which is the layout the
  // loop below takes apart.
  const std::string output = test::run_capture({"exiv2", "-PXkv", path}, {}, &code);
  EXPECT_EQ(code, 0) << output;
  std::map<std::string, std::string> datums;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    // The key ends at the first space and the value starts after the padding, so spaces inside a
    // value survive. A line with a key alone, or with nothing but padding after it, gives an empty
    // value.
    const auto end = line.find(' ');
    const std::string key = line.substr(0, end);
    const auto start = end == std::string::npos ? std::string::npos : line.find_first_not_of(' ', end);
    datums[key] = start == std::string::npos ? std::string() : line.substr(start);
  }
  return datums;
}

// XMP is a tree, and Exiv2 reports its inner nodes as keys too: the attribute group with its first
// item, and the three levels above the payloads. Each payload adds two keys, the item and its
// format qualifier, which XMP paths mark with "/?". Three film payloads thus add six keys to the
// five node keys and the properties.
std::set<std::string> expected_keys(LutFileKind kind, const fx::Properties& properties, int payloads) {
  const std::string group = kind == LutFileKind::film ? "Xmp.Lumidrex.mlutAttributes.undo" : "Xmp.Lumidrex.clutAttributes.undo";
  std::set<std::string> keys{group, group + "[1]"};
  for (const auto& [name, value] : properties) keys.insert(platform::xmp_property_key(kind, name));
  keys.insert("Xmp.Lumidrex.mlutClutList.undo");
  keys.insert("Xmp.Lumidrex.mlutClutList.undo[1]");
  keys.insert("Xmp.Lumidrex.mlutClutList.undo[1]/rdf:clutList");
  for (int i = 1; i <= payloads; ++i) {
    keys.insert(platform::xmp_payload_key(i));
    keys.insert(platform::xmp_payload_key(i) + "/?Lumidrex:format");
  }
  return keys;
}

TEST(XmpLutFixtures, Exiv2ProgramReadsTheNamedKeysAndTheReaderAgrees) {
  struct Case {
    const char* file;
    LutFileKind kind;
    int payloads;
  };
  for (const Case& c : {Case{"film_full.mlut", LutFileKind::film, 3}, Case{"camera_full.clut", LutFileKind::camera, 1}}) {
    SCOPED_TRACE(c.file);
    const auto datums = exiv2_datums(fixture(c.file));
    std::set<std::string> keys;
    for (const auto& [key, value] : datums) keys.insert(key);
    // Comparing whole sets also catches keys the fixture should not have.
    EXPECT_EQ(keys, expected_keys(c.kind, fx::full_properties(c.kind), c.payloads));
    for (const auto& [name, value] : fx::full_properties(c.kind)) {
      EXPECT_EQ(datums.at(platform::xmp_property_key(c.kind, name)), value) << name;
    }

    auto file = c.kind == LutFileKind::film ? platform::read_mlut_xmp(fixture(c.file), "", false)
                                            : platform::read_clut_xmp(fixture(c.file), "", false);
    ASSERT_TRUE(file.has_value()) << file.error().message();
    ASSERT_EQ(file->payloads.size(), static_cast<std::size_t>(c.payloads));
    for (int i = 1; i <= c.payloads; ++i) {
      // The program shows the base64 text while the reader holds decoded bytes, so these are
      // encoded again. Item numbers in keys start at 1, vector indexes at 0.
      EXPECT_EQ(fx::base64(text(file->payloads[i - 1])), datums.at(platform::xmp_payload_key(i)));
      // A decoded item must not show up a second time as a property.
      EXPECT_EQ(file->properties.count(platform::xmp_payload_key(i)), 0u);
    }
    // Every other datum is a property with the text the exiv2 program shows.
    std::size_t others = 0;
    for (const auto& [key, value] : datums) {
      // Leaves out the payload items but keeps their qualifiers: a key ending in "rdf:clutList[1]"
      // is skipped, while the same key followed by "/?Lumidrex:format" is counted as a property.
      if (key.find("/rdf:clutList[") != std::string::npos && key.find("/?") == std::string::npos) continue;
      ++others;
      ASSERT_EQ(file->properties.count(key), 1u) << key;
      // Struct and array nodes have no text; Exiv2 writes their type in its place.
      const std::string own = file->properties.at(key)->toString();
      if (value.empty() && own.starts_with("type=")) continue;
      EXPECT_EQ(own, value) << key;
    }
    // The loop proves that each datum has its property; equal counts prove the reverse, that the
    // reader adds no property of its own.
    EXPECT_EQ(file->properties.size(), others);
  }
}

TEST(XmpLutFixtures, PayloadPicturesMatchAnIndependentDecoder) {
  // OpenCV in python decodes the payload of the camera file and the middle film payload and
  // compares them with the square LUT layout computed by numpy.
  auto film = platform::read_mlut_xmp(fixture("film_full.mlut"), "", true);
  auto camera = platform::read_clut_xmp(fixture("camera_full.clut"), "", true);
  ASSERT_TRUE(film && camera);
  const auto dir = test::make_temp_dir("lumidrex-payloads");
  // Payloads are written out unchanged, as they are complete PNG files. The write returns an error
  // code, false on success.
  ASSERT_FALSE(write_file_atomically(dir / "identity.png", text(film->payloads[1])));
  ASSERT_FALSE(write_file_atomically(dir / "inverted.png", text(camera->payloads[0])));
  // With L = 4 the picture is 64 by 64 pixels, cut into 16 tiles of 16 by 16. Red runs along x and
  // green along y within a tile, and the tile number gives blue. Pixel x = 20, y = 33 has red
  // 4/16, green 1/16 and blue (1 + 4 * 2)/16 = 9/16. OpenCV loads channels as BGR, so the script
  // reverses them before it compares, and it prints the largest deviation for each picture.
  const std::string script = R"(
import sys, cv2, numpy as np
L = 4; q = L * L
y, x = np.mgrid[0:L**3, 0:L**3]
r = (x % q) / q; g = (y % q) / q; b = (x // q + L * (y // q)) / q
for name, expect, scale in (("identity", np.dstack([r, g, b]), 65535.0), ("inverted", 1 - np.dstack([r, g, b]), 255.0)):
    img = cv2.imread(sys.argv[1] + "/" + name + ".png", cv2.IMREAD_UNCHANGED)
    assert img.shape == (64, 64, 3), img.shape
    rgb = img[:, :, ::-1].astype(np.float64) / scale
    print(name, float(np.abs(rgb - expect).max()))
)";
  int code = -1;
  const std::string out = test::run_capture({test::python(), "-c", script, dir.string()}, {}, &code);
  ASSERT_EQ(code, 0) << out;
  std::istringstream lines(out);
  std::string name;
  double error = 1;
  int seen = 0;
  while (lines >> name >> error) {
    ++seen;
    // The limits follow the sample depth: rounding to 8 bits costs up to 0.5/255, about 0.002,
    // which stays below 3e-3, while 16 bits stay far below 1e-4.
    EXPECT_LT(error, name == "identity" ? 1e-4 : 3e-3) << name;
  }
  // Without this count, a script that printed nothing would pass, as the loop would not run.
  EXPECT_EQ(seen, 2) << out;
  std::filesystem::remove_all(dir);
}

TEST(XmpLutFile, FilmPayloadsAndGetters) {
  auto file = platform::read_mlut_xmp(fixture("film_full.mlut"), "", false);
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->kind, LutFileKind::film);
  EXPECT_EQ(file->path, fixture("film_full.mlut"));
  ASSERT_EQ(file->get_payloads().size(), 3u);
  // The payloads keep the order of the list in the packet, so each index is tied to one picture.
  EXPECT_EQ(text(file->payloads[0]), file_bytes(fixture("warm.png")));
  EXPECT_EQ(text(file->payloads[1]), file_bytes(fixture("identity.png")));
  EXPECT_EQ(text(file->payloads[2]), file_bytes(fixture("gamma.png")));

  EXPECT_EQ(file->get_id(), "lumidrex-stock-250d");
  EXPECT_EQ(file->get_caption(), "Stock 250D");
  EXPECT_EQ(file->get_author(), "Lumidrex Lab");
  EXPECT_EQ(file->get_revision(), 7);
  EXPECT_TRUE(file->is_photo_enabled());
  EXPECT_FALSE(file->is_video_enabled());
  EXPECT_EQ(file->get_color_type(), 2);
  EXPECT_EQ(file->get_film_type(), 1);
  EXPECT_EQ(file->get_iso_index(), 250);
  EXPECT_EQ(file->get_expand_blending_mode(), 3);
  EXPECT_FLOAT_EQ(file->get_expand_impact(), 0.75f);
  EXPECT_EQ(file->get_datetime(), 1625140800);  // 2021-07-01 12:00:00, offset ignored
  // Properties are looked up by their short name, without the Exiv2 prefix. The markup characters
  // come back unescaped.
  auto description = file->get_property("nsdescription");
  ASSERT_TRUE(description);
  EXPECT_EQ(description->toString(), "Daylight negative <tungsten & daylight>");
  EXPECT_EQ(description->typeId(), Exiv2::xmpText);
  // The vendor belongs to the camera vocabulary; a name that is absent gives a result that tests
  // as false.
  EXPECT_FALSE(file->get_property("nsvendor"));
}

TEST(XmpLutFile, CameraPayloadAndGetters) {
  auto file = platform::read_clut_xmp(fixture("camera_full.clut"), "", false);
  ASSERT_TRUE(file.has_value()) << file.error().message();
  ASSERT_EQ(file->payloads.size(), 1u);
  EXPECT_EQ(text(file->payloads[0]), file_bytes(fixture("inverted.png")));
  // The stored id wins here: one joined from this file's vendor, model and format would contain
  // a7s3.
  EXPECT_EQ(file->get_id(), "alpha-slog3-sgamut3");
  EXPECT_EQ(file->get_vendor(), "alpha");
  EXPECT_EQ(file->get_model(), "a7s3");
  EXPECT_EQ(file->get_format(), "slog3");
  EXPECT_EQ(file->get_revision(), 4);
  EXPECT_FALSE(file->is_photo_enabled());
  EXPECT_TRUE(file->is_video_enabled());
  // The film vocabulary is not looked up under the camera prefix.
  EXPECT_EQ(file->get_iso_index(), 100);
}

// Film files give up to three payloads and camera files one. Items beyond that are not dropped or
// decoded but stay in properties as base64 text.
TEST(XmpLutFile, ExtraPayloadItemsAreProperties) {
  auto film = platform::read_mlut_xmp(fixture("film_four.mlut"), "", false);
  ASSERT_TRUE(film.has_value());
  ASSERT_EQ(film->payloads.size(), 3u);
  EXPECT_EQ(text(film->payloads[2]), file_bytes(fixture("gamma.png")));
  ASSERT_EQ(film->properties.count(platform::xmp_payload_key(4)), 1u);
  EXPECT_EQ(film->properties.at(platform::xmp_payload_key(4))->toString(), fx::base64(file_bytes(fixture("inverted.png"))));

  auto camera = platform::read_clut_xmp(fixture("camera_two.clut"), "", false);
  ASSERT_TRUE(camera.has_value());
  ASSERT_EQ(camera->payloads.size(), 1u);
  EXPECT_EQ(text(camera->payloads[0]), file_bytes(fixture("identity.png")));
  EXPECT_EQ(camera->properties.count(platform::xmp_payload_key(2)), 1u);
  // Item 1 became the payload, so its key is gone, while item 2 just above still has its key.
  EXPECT_EQ(camera->properties.count(platform::xmp_payload_key(1)), 0u);
}

TEST(XmpLutFile, MetadataOnlyReadKeepsPayloadItemsAsProperties) {
  // The default arguments read the metadata only, so all three payload items stay behind as
  // properties, in contrast to the reads with an explicit false.
  auto file = platform::read_mlut_xmp(fixture("film_full.mlut"));
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(file->payloads.empty());
  EXPECT_TRUE(file->cache_dir.empty());
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(file->properties.count(platform::xmp_payload_key(i)), 1u) << i;
  EXPECT_EQ(file->get_expand_blending_mode(), 3);
}

TEST(XmpLutFile, FallbacksOfABareFile) {
  // Without a stored date the getter returns the current time, which can only be checked as lying
  // between two clock readings.
  const std::time_t before = std::time(nullptr);
  auto film = platform::read_mlut_xmp(fixture("film_bare.mlut"), "", false);
  ASSERT_TRUE(film.has_value());
  EXPECT_EQ(film->payloads.size(), 1u);
  EXPECT_EQ(film->get_id(), "film_bare");
  EXPECT_EQ(film->get_caption(), "");
  EXPECT_EQ(film->get_author(), "");
  EXPECT_EQ(film->get_revision(), 0);
  EXPECT_FALSE(film->is_photo_enabled());
  EXPECT_FALSE(film->is_video_enabled());
  EXPECT_EQ(film->get_color_type(), 0);
  EXPECT_EQ(film->get_film_type(), 0);
  EXPECT_EQ(film->get_iso_index(), 100);
  EXPECT_EQ(film->get_expand_blending_mode(), 0);
  EXPECT_EQ(film->get_expand_impact(), 1.0f);
  const std::time_t now = film->get_datetime();
  EXPECT_GE(now, before);
  EXPECT_LE(now, std::time(nullptr));

  auto camera = platform::read_clut_xmp(fixture("camera_bare.clut"), "", false);
  ASSERT_TRUE(camera.has_value());
  // The id has the form of three parts joined by hyphens with an empty one in the middle; an empty
  // part keeps its hyphen.
  EXPECT_EQ(camera->get_id(), "beta--raw");
  // An empty packet is valid input and not a parse error. With no part to join, only the two
  // hyphens are left.
  auto empty = platform::parse_clut_xmp("", "x.clut", "", true);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->get_id(), "--");
}

TEST(XmpLutFile, FilmIdFallsBackToCaptionThenFileStem) {
  struct Case {
    fx::Properties properties;
    const char* path;
    const char* id;
  };
  // An empty caption counts as none. Both slash styles separate folders, whatever the platform and
  // even mixed in one path. Only the last extension is cut, so "stock.v2.mlut" gives "stock.v2",
  // and the dot in the folder "dir.d" is not mistaken for one.
  const Case cases[] = {
      {{{"nscaption", "Caption"}}, "/luts/a.mlut", "Caption"},
      {{{"nscaption", ""}}, "/luts/a.mlut", "a"},
      {{}, "C:\\LUTs\\film\\stock_a.night.mlut", "stock_a.night"},
      {{}, "profiles/stock.mlut", "stock"},
      {{}, "profiles\\sub/stock.v2.mlut", "stock.v2"},
      {{}, "dir.d/noext", "noext"},
      {{}, "plain", "plain"},
  };
  for (const auto& c : cases) {
    auto file = platform::parse_mlut_xmp(fx::lut_packet(LutFileKind::film, c.properties, {}), c.path, "", true);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->get_id(), c.id) << c.path;
  }
}

TEST(XmpLutFile, FlagsAndNumbersFromText) {
  struct Case {
    const char* text;
    bool flag;
  };
  // Only the exact text "True" switches a flag on; other capitals, "1" and a trailing space all
  // read as false.
  for (const Case& c : {Case{"True", true}, Case{"true", false}, Case{"TRUE", false}, Case{"1", false},
                        Case{"True ", false}, Case{"", false}}) {
    auto file = platform::parse_mlut_xmp(
        fx::lut_packet(LutFileKind::film, {{"nsisPhotoEnabled", c.text}, {"nsisVideoEnabled", c.text}}, {}), "p", "",
        true);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->is_photo_enabled(), c.flag) << '"' << c.text << '"';
    EXPECT_EQ(file->is_video_enabled(), c.flag) << '"' << c.text << '"';
  }
  auto file = platform::parse_mlut_xmp(fx::lut_packet(LutFileKind::film,
                                                      {{"nsrevision", "-12"},
                                                       {"nsISOIndex", "4294967396"},  // kept in 32 bits
                                                       {"nscolorType", "abc"},
                                                       {"nsexpandImpact", "2.5"}},
                                                      {}),
                                       "p", "", true);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->get_revision(), -12);
  // 4294967396 is 2^32 + 100, so its low 32 bits are 100.
  EXPECT_EQ(file->get_iso_index(), 100);
  // Text that is no number reads as zero instead of failing.
  EXPECT_EQ(file->get_color_type(), 0);
  EXPECT_FLOAT_EQ(file->get_expand_impact(), 2.5f);
}

// Changes the time zone of the whole process and leaves it changed; the caller has to restore it.
// tzset makes the C library pick up the new TZ value.
std::time_t datetime_in_zone(const char* zone, const std::string& text) {
  ::setenv("TZ", zone, 1);
  ::tzset();
  auto file = platform::parse_mlut_xmp(fx::lut_packet(LutFileKind::film, {{"datetime", text}}, {}), "p", "", true);
  EXPECT_TRUE(file.has_value());
  return file ? file->get_datetime() : 0;
}

TEST(XmpLutFile, DatetimeIsReadAsUtcInEveryTimeZone) {
  const char* saved = std::getenv("TZ");
  // The text is copied at once because setenv may invalidate the pointer from getenv. Afterwards
  // the pointer only tells whether TZ was set at all.
  const std::string saved_zone = saved ? saved : "";
  // A zone with daylight saving, also as a POSIX rule that needs no time-zone database.
  const char* zones[] = {"UTC", "Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3", "America/New_York"};
  struct Case {
    const char* text;
    std::time_t seconds;
  };
  // The offset in the text is ignored: 10:30 on 2020-01-15 gives 1579046400 for midnight plus
  // 37800, with no two hours taken off for +0200.
  const Case cases[] = {
      {"2020-01-15T10:30:00+0200", 1579084200},  // winter
      {"2021-07-01T12:00:00+0200", 1625140800},  // summer: daylight saving in the zones above
      {"2021-07-01T12:00:00Z", 1625140800},
      {"2020-01-15", 1579046400},  // parsing stops; the time stays zero
  };
  for (const char* zone : zones) {
    for (const auto& c : cases) EXPECT_EQ(datetime_in_zone(zone, c.text), c.seconds) << zone << " " << c.text;
  }
  // The POSIX rule really is in effect: local summer time differs from UTC.
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
  std::tm summer{};
  // tm counts years from 1900 and months from 0, so 121 and 6 mean July 2021. The -1 leaves it to
  // mktime to decide about daylight saving.
  summer.tm_year = 121, summer.tm_mon = 6, summer.tm_mday = 1, summer.tm_hour = 12, summer.tm_isdst = -1;
  // Noon at two hours ahead of UTC is 10:00 UTC, hence 7200 seconds less.
  EXPECT_EQ(std::mktime(&summer), 1625140800 - 7200);
  // An unset TZ and an empty one mean different zones, so the two are restored differently.
  if (saved) {
    ::setenv("TZ", saved_zone.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(XmpLutFile, PayloadTextSkipsCharactersOutsideTheAlphabet) {
  // Control bytes and 0xFF make sure the payload is handled as binary data and not as text.
  const std::string bytes = "\x01\x02\x03payload bytes\xFF";
  std::string wrapped = fx::base64(bytes);
  // The later position is filled first, so the second insertion still lands at offset 4 of the
  // original text.
  wrapped.insert(8, "\r\n  ");
  wrapped.insert(4, "*");
  auto file = platform::parse_clut_xmp(fx::lut_packet(LutFileKind::camera, {}, {wrapped}), "p", "", true);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(text(file->payloads.at(0)), bytes);
}

TEST(XmpLutFile, EmptyFileReadsWithNothingInIt) {
  const auto dir = test::make_temp_dir("lumidrex-xmp-empty");
  const std::string path = (dir / "empty.mlut").string();
  std::ofstream(path).close();
  auto film = platform::read_mlut_xmp(path, "", false);
  ASSERT_TRUE(film.has_value());
  EXPECT_TRUE(film->properties.empty());
  EXPECT_TRUE(film->payloads.empty());
  auto camera = platform::read_clut_xmp(path, "", false);
  ASSERT_TRUE(camera.has_value());
  // The kinds differ on an empty file: film gives no payload at all, while camera gives one that
  // is empty. Code that uses a camera payload has to check its size, not only the count.
  ASSERT_EQ(camera->payloads.size(), 1u);
  EXPECT_TRUE(camera->payloads[0].empty());
  std::filesystem::remove_all(dir);
}

TEST(XmpLutFile, FailuresCarryTheirCodesAndTexts) {
  auto missing = platform::read_mlut_xmp("/nonexistent/a.mlut", "", false);
  ASSERT_FALSE(missing.has_value());
  // Code 602 stands for a file that cannot be opened, 604 below for one that was read but not
  // parsed.
  EXPECT_EQ(missing.error().value(), 602);
  EXPECT_EQ(missing.error().message(), "Lumidrex error: mlut xmp file /nonexistent/a.mlut could not be opened or found");
  auto missing_camera = platform::read_clut_xmp("/nonexistent/a.clut", "/tmp", false);
  ASSERT_FALSE(missing_camera.has_value());
  EXPECT_EQ(missing_camera.error().message(),
            "Lumidrex error: clut xmp file /nonexistent/a.clut could not be opened or found");

  // A folder exists and can even be opened on Linux, but it is reported just like a missing file.
  auto folder = platform::read_mlut_xmp(PROFILE_FIXTURES_DIR, "", false);
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error().message(),
            "Lumidrex error: mlut xmp file " PROFILE_FIXTURES_DIR " could not be opened or found");

  // One packet is not XML at all, the other is cut off inside a tag; both must end in an error
  // value and not in an exception.
  for (const char* packet : {"not xml at all <", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF"}) {
    auto film = platform::parse_mlut_xmp(packet, "bad.mlut", "", true);
    ASSERT_FALSE(film.has_value());
    EXPECT_EQ(film.error().value(), 604);
    EXPECT_EQ(film.error().message(), "Lumidrex error: mlut xmp file bad.mlut could not be parsed");
    auto camera = platform::parse_clut_xmp(packet, "bad.clut", "", true);
    ASSERT_FALSE(camera.has_value());
    EXPECT_EQ(camera.error().message(), "Lumidrex error: clut xmp file bad.clut could not be parsed");
  }
}

TEST(XmpLutFile, Exiv2MessagesGoToTheLogNotToStandardError) {
  const auto dir = test::make_temp_dir("xmp-stderr");
  const auto captured = dir / "stderr.txt";
  // The log is shared and may hold older text, so only what is added after this size is searched.
  const auto before = read_file(log_path()).value_or("").size();
  // Flushed before the switch so that text already buffered does not land in the captured file,
  // and again after the parse so that nothing stays out of it.
  std::fflush(stderr);
  // Descriptor 2 itself is redirected, which also catches output that a library writes without
  // going through this program's C++ streams. The duplicate is what restores it.
  const int saved = ::dup(2);
  const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(saved, 0);
  ASSERT_GE(file, 0);
  ::dup2(file, 2);
  const auto result = platform::parse_mlut_xmp("not xml at all <", "bad.mlut", "", true);
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(file);
  EXPECT_FALSE(result.has_value());
  EXPECT_EQ(read_file(captured).value(), "");
  EXPECT_NE(read_file(log_path()).value_or("").substr(before).find("ERROR :  *** Exiv2 error: XMP Toolkit error"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(XmpLutFile, OnlyRegularFilesWithinTheLimitAreRead) {
  const auto dir = test::make_temp_dir("xmp-kinds");
  const auto fifo = dir / "profile.mlut";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, so the rescue is there in
  // case the read hangs. The lambda ends its lifetime as soon as the read returns.
  const auto from_fifo = [&] {
    test::FifoRescue rescue(fifo, std::chrono::seconds(5));
    return platform::read_mlut_xmp(fifo.string());
  }();
  ASSERT_FALSE(from_fifo.has_value());
  EXPECT_EQ(from_fifo.error().value(), 602);
  // This device never reaches an end, so it has to be refused for its kind before any reading
  // starts.
  const auto device = platform::read_clut_xmp("/dev/zero", "", true);
  ASSERT_FALSE(device.has_value());
  EXPECT_EQ(device.error().message(), "Lumidrex error: clut xmp file /dev/zero could not be opened or found");

  // A sparse file one byte above 256 MB is refused before it is read.
  const auto large = dir / "large.mlut";
  { std::ofstream(large) << "<"; }
  // Growing the file this way writes no data, so the test needs next to no disk space. The limit
  // is 256 * 1024 * 1024 = 268435456 bytes.
  std::filesystem::resize_file(large, platform::kMaxProfileFileSize + 1);
  const auto refused = platform::read_mlut_xmp(large.string(), "", true);
  ASSERT_FALSE(refused.has_value());
  // An oversized file gets 604 and a message of its own, unlike the 602 for the FIFO above.
  EXPECT_EQ(refused.error().value(), 604);
  EXPECT_EQ(refused.error().message(), "Lumidrex error: mlut xmp file " + large.string() + " is larger than 268435456 bytes");
  std::filesystem::remove_all(dir);
}

TEST(XmpLutFile, ParsesRunSafelyOnManyThreads) {
  const std::string film_packet = file_bytes(fixture("film_full.mlut"));
  const std::string camera_packet = file_bytes(fixture("camera_full.clut"));
  std::vector<std::thread> threads;
  // Each thread writes only its own element, so the counters need no lock.
  std::vector<int> good(6, 0);
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 15; ++i) {
        auto film = platform::parse_mlut_xmp(film_packet, "f.mlut", "", true);
        auto camera = platform::parse_clut_xmp(camera_packet, "c.clut", "", true);
        // Values from both packets are checked in every round, so results mixed up between threads
        // would lower the count.
        if (film && film->payloads.size() == 3 && film->get_iso_index() == 250 && camera &&
            camera->get_vendor() == "alpha") {
          ++good[t];
        }
      }
    });
  }
  // The counters are read only after all threads have ended, which makes their values visible
  // here.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 6; ++t) EXPECT_EQ(good[t], 15) << t;
}

TEST(XmpLutFile, RecordMovesWithItsValues) {
  auto file = platform::read_mlut_xmp(fixture("film_full.mlut"), "", false);
  ASSERT_TRUE(file.has_value());
  // The getters must work on the new object after the move, so a record can be handed on without
  // parsing the file again.
  XmpLutFile moved = std::move(*file);
  EXPECT_EQ(moved.get_caption(), "Stock 250D");
  EXPECT_EQ(moved.payloads.size(), 3u);
}

}  // namespace
}  // namespace lumidrex
