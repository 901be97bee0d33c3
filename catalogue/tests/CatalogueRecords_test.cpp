/*
 * Tests how camera and film profile records are read from and written to JSON and MessagePack. The
 * two types follow different rules: a camera record takes defaults for whatever is absent, even
 * when the input is not an object, while a film record insists on eight keys and an object. Both
 * refuse numbers that do not fit their field. film_json supplies the smallest valid film input,
 * which tests then damage or extend, and sample_film supplies a filled record for round trips.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

#include "lumidrex/catalogue/camera/ProfileInfo.h"
#include "lumidrex/catalogue/common/ProfileInfo.h"

namespace lumidrex {
namespace {

using nlohmann::json;

// Holds exactly the eight required keys, so erasing one of them must make reading fail and each
// optional key is absent.
json film_json() {
  return json{{"id", "stock-1"},   {"author", "lab"}, {"caption", "Stock"},   {"maintainer", "desk"},
              {"revision", 2},     {"url", "https://p/stock.mlut"},           {"file_size", 1234},
              {"datetime", 1600000000}};
}

// Several values would be damaged by a narrower type: file_size is above the 32-bit limit of
// 4294967295, and download_count fits unsigned but not signed 32 bits. Negative numbers and
// non-ASCII text are included for the same reason.
common::profile::ProfileInfo sample_film() {
  common::profile::ProfileInfo info;
  info.id = "stock-1";
  info.url = "https://p/stock.mlut";
  info.file_size = 5'000'000'000ULL;
  info.revision = -3;
  info.updated_at = -42;
  info.local_path = "film/stock.mlut";
  info.caption = "Stock \xC3\xA9";
  info.description = "desc";
  info.author = "lab";
  info.maintainer = "desk";
  info.tags = "a,b";
  info.is_published = true;
  info.is_photo_enabled = false;
  info.is_video_enabled = true;
  info.download_count = 4'000'000'000U;
  info.datetime = 1625140800;
  info.ISO_index = 500;
  info.expand_mode = -1;
  info.expand_impact = 0.3f;
  info.color_type = 2;
  info.film_type = -7;
  info.exports_count = 11;
  info.exports_files = 12;
  return info;
}

// A number or an array counts as an object without keys here; the film type refuses both.
TEST(CameraProfileInfo, EmptyOrNonObjectJsonKeepsDefaults) {
  for (const json& input : {json::object(), json(5), json::array()}) {
    const auto info = input.get<camera::ProfileInfo>();
    EXPECT_EQ(info, camera::ProfileInfo{}) << input.dump();
    EXPECT_TRUE(info.id.empty());
    EXPECT_EQ(info.file_size, 0u);
    EXPECT_EQ(info.revision, 0);
    EXPECT_FALSE(info.is_published);
    EXPECT_TRUE(info.is_photo_enabled);
    EXPECT_TRUE(info.is_video_enabled);
  }
}

// Every field is given a value that differs from its default, so one left out by the writer or the
// reader breaks the comparison.
TEST(CameraProfileInfo, RoundTripReproducesEveryField) {
  camera::ProfileInfo info;
  info.id = "cam";
  info.url = "https://p/cam.clut";
  info.file_size = 1ULL << 40;
  info.revision = 9;
  info.updated_at = 1700000000123;
  info.local_path = "camera/cam.clut";
  info.caption = "Cam";
  info.description = "d";
  info.author = "a";
  info.maintainer = "m";
  info.tags = "t";
  info.is_published = true;
  info.is_photo_enabled = false;
  info.is_video_enabled = false;
  info.vendor_id = "v";
  info.model_id = "mo";
  info.format_id = "f";
  const json written = info;
  // One key per field. A new field changes this count and should also be given a value above.
  EXPECT_EQ(written.size(), 17u);
  EXPECT_EQ(written.get<camera::ProfileInfo>(), info);
  EXPECT_EQ(json::from_msgpack(json::to_msgpack(written)).get<camera::ProfileInfo>(), info);
}

TEST(CameraProfileInfo, NumberConversions) {
  // A float is truncated toward zero; 32-bit fields take booleans, 64-bit fields do not.
  EXPECT_EQ((json{{"revision", 3.7}}).get<camera::ProfileInfo>().revision, 3);
  // Truncation, not rounding down, which would give -4.
  EXPECT_EQ((json{{"revision", -3.7}}).get<camera::ProfileInfo>().revision, -3);
  EXPECT_EQ((json{{"revision", true}}).get<camera::ProfileInfo>().revision, 1);
  EXPECT_EQ((json{{"file_size", 12.9}}).get<camera::ProfileInfo>().file_size, 12u);
  EXPECT_THROW((json{{"updated_at", true}}).get<camera::ProfileInfo>(), json::type_error);
  EXPECT_THROW((json{{"file_size", false}}).get<camera::ProfileInfo>(), json::type_error);
}

// A key may be absent, but once present its type must match. Null does not count as absent, a
// numeric string is not converted, and 1 is not taken as true.
TEST(CameraProfileInfo, PresentKeyOfWrongTypeFails) {
  for (const json& input : {json{{"id", nullptr}}, json{{"revision", "3"}}, json{{"is_published", 1}},
                            json{{"vendor_id", 7}}, json{{"tags", json::array()}}}) {
    EXPECT_THROW(input.get<camera::ProfileInfo>(), json::type_error) << input.dump();
  }
}

// Removes one required key at a time and checks that the message names it, so that a bad record
// can be traced to its missing key.
TEST(FilmProfileInfo, EveryRequiredKeyIsRequired) {
  for (const char* key : {"id", "author", "caption", "maintainer", "revision", "url", "file_size", "datetime"}) {
    json input = film_json();
    input.erase(key);
    try {
      input.get<common::profile::ProfileInfo>();
      // Reached only if reading did not throw; without it a key that became optional would pass
      // unnoticed.
      ADD_FAILURE() << "read without " << key;
    } catch (const json::out_of_range& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + key + "'"), std::string::npos) << e.what();
    }
  }
}

TEST(FilmProfileInfo, OptionalKeysTakeTheirDefaults) {
  const auto info = film_json().get<common::profile::ProfileInfo>();
  EXPECT_EQ(info.id, "stock-1");
  EXPECT_EQ(info.revision, 2);
  EXPECT_EQ(info.file_size, 1234u);
  EXPECT_EQ(info.datetime, 1600000000);
  EXPECT_EQ(info.updated_at, 0);
  EXPECT_EQ(info.description, "");
  EXPECT_EQ(info.local_path, "");
  EXPECT_EQ(info.tags, "");
  // Negative stands for not set. The film storage's synchronisation looks for such values and
  // fills them in from the profile's file.
  EXPECT_EQ(info.expand_mode, -1);
  EXPECT_EQ(info.expand_impact, 0.0f);
  EXPECT_EQ(info.exports_count, 0u);
  EXPECT_EQ(info.exports_files, 0u);
  EXPECT_EQ(info.ISO_index, 0u);
  EXPECT_FALSE(info.is_published);
  EXPECT_TRUE(info.is_photo_enabled);
  EXPECT_TRUE(info.is_video_enabled);
}

TEST(FilmProfileInfo, LocalPathIsClearedWhenAbsent) {
  common::profile::ProfileInfo info;
  info.local_path = "stale";
  // Called directly because get would start from a fresh record, where a stale path could not show
  // up.
  from_json(film_json(), info);
  EXPECT_EQ(info.local_path, "");
}

// The nested object is spread over two flat fields of the record, exports_count and exports_files.
TEST(FilmProfileInfo, ExportsObject) {
  json input = film_json();
  input["exports"] = {{"count", 5}, {"files", 6}};
  auto info = input.get<common::profile::ProfileInfo>();
  EXPECT_EQ(info.exports_count, 5u);
  EXPECT_EQ(info.exports_files, 6u);
  input["exports"] = {{"files", 6}};  // a missing member counts as 0
  info = input.get<common::profile::ProfileInfo>();
  EXPECT_EQ(info.exports_count, 0u);
  EXPECT_EQ(info.exports_files, 6u);
  input["exports"] = "many";
  EXPECT_THROW(input.get<common::profile::ProfileInfo>(), json::type_error);
}

TEST(FilmProfileInfo, RoundTripAndCopyReproduceEveryField) {
  const auto info = sample_film();
  const json written = info;
  EXPECT_TRUE(written.at("exports").is_object());
  EXPECT_EQ(written.at("expand_mode"), -1);
  const auto back = written.get<common::profile::ProfileInfo>();
  EXPECT_EQ(back, info);
  EXPECT_EQ(back.expand_mode, -1);
  // Exact comparison works because each float value survives the conversion to double and back
  // unchanged.
  EXPECT_EQ(back.expand_impact, 0.3f);
  EXPECT_EQ(json::from_msgpack(json::to_msgpack(written)).get<common::profile::ProfileInfo>(), info);

  const common::profile::ProfileInfo copy(info);
  EXPECT_EQ(copy, info);
  common::profile::ProfileInfo assigned;
  assigned = info;
  EXPECT_EQ(assigned, info);
}

// nlohmann::json keeps its objects in a std::map by default, so keys come out in byte order
// whatever order they were added in.
TEST(FilmProfileInfo, SerialisedKeysAreSorted) {
  const std::string text = json(sample_film()).dump();
  const auto author = text.find("\"author\"");
  const auto caption = text.find("\"caption\"");
  const auto id = text.find("\"id\"");
  // Only id needs this check. If author or caption were missing, find would return npos, the
  // largest value, and a comparison below would fail.
  ASSERT_NE(id, std::string::npos);
  EXPECT_LT(author, caption);
  EXPECT_LT(caption, id);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("{\"ISO_index\"", 0), 0u) << text;  // upper case sorts first
}

TEST(FilmProfileInfo, BadInputFailsWithTypeError) {
  EXPECT_THROW(json(3).get<common::profile::ProfileInfo>(), json::type_error);
  EXPECT_THROW(json::array().get<common::profile::ProfileInfo>(), json::type_error);
  for (const char* key : {"revision", "file_size", "datetime"}) {
    json input = film_json();
    input[key] = "12";
    try {
      input.get<common::profile::ProfileInfo>();
      ADD_FAILURE() << key;
    } catch (const json::type_error& e) {
      // The message has to mention both the expected and the actual type.
      EXPECT_NE(std::string(e.what()).find("number"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("string"), std::string::npos) << e.what();
    }
  }
  json input = film_json();
  input["description"] = nullptr;
  EXPECT_THROW(input.get<common::profile::ProfileInfo>(), json::type_error);
  input = film_json();
  input["datetime"] = false;  // 64-bit: no booleans
  EXPECT_THROW(input.get<common::profile::ProfileInfo>(), json::type_error);
  input = film_json();
  input["expand_impact"] = true;  // 32-bit float: booleans read as 0 / 1
  EXPECT_EQ(input.get<common::profile::ProfileInfo>().expand_impact, 1.0f);
}

// Values beyond a field's range must be refused, not wrapped or clamped, whether they arrive as
// integers or as floating-point numbers.
TEST(FilmProfileInfo, NumbersOutsideTheirFieldAreTypeErrors) {
  // Several entries lie just past a limit: 2147483648 and -2147483649 for signed 32 bits,
  // 4294967296 for unsigned. Others are further out, such as 1.9e19 against about 1.84e19 for
  // unsigned 64 bits, or 1e39 against about 3.4e38 for a float.
  const struct {
    const char* key;
    json value;
  } refused[] = {
      {"revision", 1e20},
      {"revision", 2147483648LL},
      {"revision", -2147483649.0},
      {"download_count", -5},
      {"download_count", 4294967296LL},
      {"ISO_index", -0.0 - 1.0},
      {"expand_mode", -1e10},
      {"color_type", 3e9},
      {"file_size", -1},
      {"file_size", 1.9e19},
      {"datetime", 1e19},
      {"updated_at", -9.3e18},
      {"expand_impact", 1e39},
  };
  for (const auto& c : refused) {
    json input = film_json();
    input[c.key] = c.value;
    try {
      input.get<common::profile::ProfileInfo>();
      ADD_FAILURE() << c.key << " " << c.value.dump();
    } catch (const json::type_error& e) {
      // 302 is the library's own number for a value of the wrong type, so callers can handle both
      // kinds of bad number alike.
      EXPECT_EQ(e.id, 302);
      EXPECT_NE(std::string(e.what()).find("is outside the range of"), std::string::npos) << e.what();
    }
  }
  json input = film_json();
  // The range rule also holds inside the nested object.
  input["exports"] = {{"count", -1}};
  EXPECT_THROW(input.get<common::profile::ProfileInfo>(), json::type_error);
  // A NaN can come from MessagePack; it has no integer value.
  input = film_json();
  input["revision"] = std::nan("");
  EXPECT_THROW(json::from_msgpack(json::to_msgpack(input)).get<common::profile::ProfileInfo>(), json::type_error);

  // The limits themselves are taken.
  input = film_json();
  // Accepted because the fraction is dropped, which leaves exactly the largest 32-bit value.
  input["revision"] = 2147483647.9;
  input["download_count"] = 4294967295LL;
  input["file_size"] = 18446744073709551615ULL;
  // Written as a subtraction because 9223372036854775808 does not fit a long long literal before
  // the minus sign is applied.
  input["datetime"] = -9223372036854775807LL - 1;
  input["color_type"] = -2147483648LL;
  input["expand_impact"] = -3.4e38;
  const auto info = input.get<common::profile::ProfileInfo>();
  EXPECT_EQ(info.revision, 2147483647);
  EXPECT_EQ(info.download_count, 4294967295u);
  EXPECT_EQ(info.file_size, 18446744073709551615ULL);
  EXPECT_EQ(info.datetime, -9223372036854775807LL - 1);
  EXPECT_EQ(info.color_type, -2147483647 - 1);
  EXPECT_FLOAT_EQ(info.expand_impact, -3.4e38f);
}

// Camera records follow the same range rule, for 32-bit and 64-bit fields and for integer and
// floating-point input.
TEST(CameraProfileInfo, NumbersOutsideTheirFieldAreTypeErrors) {
  for (const json& input : {json{{"revision", 1e20}}, json{{"revision", -3e9}}, json{{"file_size", -5}},
                            json{{"updated_at", 1e300}}}) {
    EXPECT_THROW(input.get<camera::ProfileInfo>(), json::type_error) << input.dump();
  }
}

}  // namespace
}  // namespace lumidrex
