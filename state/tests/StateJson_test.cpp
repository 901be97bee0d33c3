/*
 * Pins the JSON text of a state document and what the reader accepts, ignores or refuses. The
 * tests write a State to text, compare it with the shared golden file or hand it to an external
 * Python checker, and read texts back, often after editing one thing in a parsed golden copy.
 * Those edits rely on ordered_json, because member order is part of the written form and a type's
 * class version stands on its first object. Several tests read into a State with changed members,
 * which shows whether a member came from the file, was reset or was left alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "StateJsonSupport.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

// Returns the first line the checker script prints, which is "ok" for a text it accepts. The
// script takes a path, so the text goes through a file in a temporary directory that is removed
// after the run.
std::string run_checker(const std::string& text) {
  const auto dir = test::make_temp_dir("state-json");
  const auto file = dir / "state.lxpreset";
  // Binary mode keeps the bytes exact where text mode would translate newlines. The stream is a
  // temporary, so the file is flushed and closed at the end of this statement, before the script
  // opens it.
  std::ofstream(file, std::ios::binary) << text;
  int code = -1;
  std::string out = test::run_capture(
      {test::python(), std::string(LUMIDREX_TESTING_DIR) + "/scripts/check_state_json.py", file.string()}, {}, &code);
  std::filesystem::remove_all(dir);
  return out.substr(0, out.find('\n'));
}

// The whole text is compared, so a changed default, member order or number form anywhere in the
// state shows up here. The checker runs as well because equality alone would accept a golden file
// that itself breaks the conventions.
TEST(StateJson, DefaultStateMatchesTheGoldenFileByteForByte) {
  const std::string text = write(State{});
  EXPECT_EQ(text, shared_data_file("default_state.json"));
  EXPECT_EQ(run_checker(text), "ok");
}

TEST(StateJson, IndependentCheckerCatchesBrokenConventions) {
  const std::string golden = shared_data_file("default_state.json");
  // Without this, the EXPECT_NE checks below would also hold for a checker that never answers
  // "ok".
  ASSERT_EQ(run_checker(golden), "ok");
  // A version where a later FilmProfile stands.
  std::string second_version = golden;
  const auto media = second_version.find("\"print_media\": {\n");
  ASSERT_NE(media, std::string::npos);
  // Inserting after the end of the print_media line makes the version that object's first member.
  // The number is the current one; only the place is wrong, since film comes first and already
  // carries the version for this type.
  second_version.insert(second_version.find('\n', media) + 1, "                \"cereal_class_version\": 3,\n");
  EXPECT_NE(run_checker(second_version), "ok");
  EXPECT_NE(run_checker(golden + "\n"), "ok");
  json swapped = golden_json();
  auto& overscan = swapped["state"]["overscan"];
  const json flip = overscan["flip"];
  // Erasing and adding again moves "flip" to the end, as ordered_json keeps insertion order. Keys
  // and values stay the same, so the checker has only the order to object to.
  overscan.erase("flip");
  overscan["flip"] = flip;
  EXPECT_NE(run_checker(dump(swapped)), "ok");
}

// Each value picks out one rule of the text form: bare NaN and Infinity words, which standard JSON
// lacks, the sign of negative zero, ".0" on whole numbers, exponents without a plus sign, and
// escapes for control characters. UTF-8 bytes pass through unescaped.
TEST(StateJson, NumberAndTextForms) {
  State s;
  s.grain_options.cluster_size = std::numeric_limits<float>::quiet_NaN();
  s.grain_options.rotation = std::numeric_limits<float>::infinity();
  s.print_options.exposure = -std::numeric_limits<float>::infinity();
  s.print_options.print_density = -0.f;
  s.film.iso_index = 0.1f;
  s.gate_weave.scale = 1e21f;
  s.gate_weave.angle = 1e-7f;
  s.overscan.exposure = 123456.f;
  s.film.profile.id = "a\"b\\c\b\t\n\f\r\x01\x1f/\xc3\xa9";
  const std::string text = write(s);

  EXPECT_NE(text.find("\"cluster_size\": NaN,"), std::string::npos);
  EXPECT_NE(text.find("\"rotation\": Infinity,"), std::string::npos);
  EXPECT_NE(text.find("\"exposure\": -Infinity,"), std::string::npos);
  EXPECT_NE(text.find("\"print_density\": -0.0,"), std::string::npos);
  // A float is written with the digits of the double it widens to. 0.1f is not exactly 0.1, so the
  // text holds 0.10000000149011612, and reading that gives the same float again.
  EXPECT_NE(text.find("\"iso_index\": 0.10000000149011612,"), std::string::npos);
  EXPECT_NE(text.find("\"scale\": 1.0000000200408774e21,"), std::string::npos);
  EXPECT_NE(text.find("\"angle\": 1.0000000116860974e-7,"), std::string::npos);
  EXPECT_NE(text.find("\"exposure\": 123456.0,"), std::string::npos);
  // The raw literal holds the backslashes as they stand in the file. The two UTF-8 bytes need the
  // ordinary literal after it, because a raw \xc3 would be four characters, not one byte.
  EXPECT_NE(text.find(R"("id": "a\"b\\c\b\t\n\f\r\u0001\u001F/)" "\xc3\xa9\""), std::string::npos);

  const State back = read(text);
  // NaN is unequal to itself and -0.0 equals 0.0, so EXPECT_EQ could check neither; hence isnan
  // here and signbit below.
  EXPECT_TRUE(std::isnan(back.grain_options.cluster_size));
  EXPECT_EQ(back.grain_options.rotation, std::numeric_limits<float>::infinity());
  EXPECT_EQ(back.print_options.exposure, -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::signbit(back.print_options.print_density));
  EXPECT_EQ(back.film.iso_index, 0.1f);
  EXPECT_EQ(back.gate_weave.scale, 1e21f);
  EXPECT_EQ(back.gate_weave.angle, 1e-7f);
  EXPECT_EQ(back.film.profile.id, s.film.profile.id);
  EXPECT_EQ(write(back), text);
}

TEST(StateJson, RoundTripKeepsEveryWrittenField) {
  State s;
  s.enabled = false;
  s.input.space.type = QVRT_Camera;
  s.input.space.id = "camera";
  s.input.space.expandable = 7;  // any non-zero flag is written as true and read as 1
  s.input.developer.color_boost.value = -12.5f;
  s.film.profile.set("kodak", "LUTs/film/kodak.mlut");
  s.film.profile.storage_dir_path = "/c/";
  s.print_options.toning.midtones.value = 33;
  s.grain_options.type = 1;
  s.vignette_options.gradient.second.value = 12;
  s.vignette_options.position.coord(1) = -0.75f;
  s.film_damage.damage_types.pop_back();
  s.film_damage.damage_types[1].amount.value = 99;
  s.film_damage.period_jitter = false;
  s.overscan.offset_y.value = 42;
  s.export_options.enabled.overscan = true;
  // Changed to show that the value is lost: the text does not hold the limit and read() starts
  // from a new State, so 5/255 comes back instead of 0.5.
  s.output.clipping_colors.low_limit = 0.5f;

  const std::string text = write(s);
  EXPECT_EQ(run_checker(text), "ok");
  const State back = read(text);
  EXPECT_EQ(write(back), text);
  EXPECT_EQ(back.input.space.expandable, 1u);
  EXPECT_EQ(back.input.space.type, QVRT_Camera);
  EXPECT_EQ(back.film.profile.id_hash, fnv1a64("kodak"));
  EXPECT_EQ(back.film_damage.damage_types.size(), 2u);
  EXPECT_FALSE(back.film_damage.period_jitter);
  // Never written: the limits and the include flags keep their defaults.
  EXPECT_FLOAT_EQ(back.output.clipping_colors.low_limit, 5.f / 255.f);
  EXPECT_FLOAT_EQ(back.output.clipping_colors.high_limit, 250.f / 255.f);
  EXPECT_FALSE(back.film_breath.include);
  EXPECT_TRUE(back.input.developer.include);
}

// read() starts from a State whose damage list already has entries, so an empty array has to clear
// them and not merely add nothing.
TEST(StateJson, EmptyDamageListIsWrittenAsEmptyArray) {
  State s;
  s.film_damage.damage_types.clear();
  const std::string text = write(s);
  EXPECT_NE(text.find("\"damage_types\": [],"), std::string::npos);
  EXPECT_TRUE(read(text).film_damage.damage_types.empty());
}

// Members of every object reversed, and an unknown key added to each.
json shuffled(const json& j) {
  if (j.is_array()) {
    json out = json::array();
    for (const auto& e : j) out.push_back(shuffled(e));
    return out;
  }
  if (!j.is_object()) return j;
  json out = json::object();
  // Goes in first, so an object {a, b} becomes {unknown_key, b, a}. A class version, written as
  // the first member, ends up last and has to be found by its name.
  out["unknown_key"] = "ignored";
  std::vector<std::pair<std::string, json>> members;
  for (auto it = j.begin(); it != j.end(); ++it) members.emplace_back(it.key(), it.value());
  for (auto it = members.rbegin(); it != members.rend(); ++it) out[it->first] = shuffled(it->second);
  return out;
}

TEST(StateJson, OrderOfMembersAndUnknownKeysDoNotMatter) {
  State s;
  s.halation_options.hue.value = 12;
  s.input.camera.profile.set("cam", "x.clut");
  s.film_damage.damage_types[2].name = "Scratch";
  s.vignette_options.gradient.first.value = 3;
  const std::string text = write(s);
  json j = json::parse(text);
  // Unnamed members are taken by position, so the range pair and the point keep their order.
  json reordered = shuffled(j);
  reordered["state"]["vignette_options"]["gradient"] = j["state"]["vignette_options"]["gradient"];
  reordered["state"]["vignette_options"]["position"]["coord"] = j["state"]["vignette_options"]["position"]["coord"];
  // The root's first member is read whatever its key.
  json root = json::object();
  root["renamed"] = reordered["state"];
  // A text under the usual key would make the read fail if the reader looked the root member up by
  // name instead of taking the first one.
  root["state"] = "not read";
  // The reversal puts print_media before film in the text, yet film alone carries their type's
  // version. Equality therefore also shows that the reader visits objects in its own order, not in
  // that of the file.
  EXPECT_EQ(write(read(dump(root))), text);
}

// Every record at every version it accepts is read in StateVersions_test; here the rules that
// span a document: one version per type, taken from its first object, and stray keys ignored.
TEST(StateJson, VersionOfTheFirstObjectRulesAndLaterKeysAreIgnored) {
  json j = golden_json();
  // compensate_paper joined this record at version 2, so at version 1 the reader does not look for
  // it and the erased key is no error.
  j["state"]["film"]["cereal_class_version"] = 1;
  j["state"]["film"].erase("compensate_paper");
  State changed;  // the file holds false for both
  changed.film.compensate_paper = true;
  // print_media's object still holds compensate_paper as false. Reading it at version 3 would
  // overwrite this true.
  changed.print_options.print_media.compensate_paper = true;
  State s = read(dump(j), changed);
  EXPECT_TRUE(s.film.compensate_paper);
  EXPECT_TRUE(s.print_options.print_media.compensate_paper) << "print_media is read at film's version 1";

  // "include" belongs to developer versions 0 and 1 only.
  j = golden_json();
  j["state"]["input"]["developer"]["include"] = false;
  EXPECT_TRUE(read(dump(j)).input.developer.include);
}

// Members of film that are not read keep what the caller had, but the grain record goes back to
// its defaults before it is read. The values set in "before" differ from the defaults so that
// anything left over shows.
TEST(StateJson, GrainStartsFromItsDefaults) {
  State before;
  before.grain_options.type = 1;
  before.grain_options.resolution_type = 1;
  before.grain_options.resolution_factor.value = 10;
  before.grain_options.scale.max = 7;

  json j = golden_json();
  auto& grain = j["state"]["grain_options"];
  // Only "value" is taken from these two ranges. For scale, the file's 0 and 1000 and the 7 set
  // above all give way to the default bounds 1 and 48.
  grain["scale"] = {{"value", 12.0}, {"min", 0.0}, {"max", 1000.0}};
  grain["resolution_factor"] = {{"value", 30.0}, {"min", 1.0}, {"max", 2.0}};
  State s = read(dump(j), before);
  EXPECT_FLOAT_EQ(s.grain_options.scale.value, 12);
  EXPECT_FLOAT_EQ(s.grain_options.scale.min, 1);
  EXPECT_FLOAT_EQ(s.grain_options.scale.max, 48);
  EXPECT_FLOAT_EQ(s.grain_options.resolution_factor.value, 30);
  EXPECT_FLOAT_EQ(s.grain_options.resolution_factor.min, 100);
  EXPECT_FLOAT_EQ(s.grain_options.resolution_factor.max, 0);

  // The resolution keys came with version 2 and type with version 3, so a version 1 record may
  // lack all three. The expected 0, 0 and 75 are defaults; 1, 1 and 10 would mean that the earlier
  // state had leaked through.
  grain["cereal_class_version"] = 1;
  for (const char* key : {"resolution_factor", "resolution_type", "type"}) grain.erase(key);
  s = read(dump(j), before);
  EXPECT_EQ(s.grain_options.type, 0);
  EXPECT_EQ(s.grain_options.resolution_type, 0);
  EXPECT_FLOAT_EQ(s.grain_options.resolution_factor.value, 75);

  j = golden_json();
  j["state"]["grain_options"]["cereal_class_version"] = 2;
  j["state"]["grain_options"]["type"] = 1;  // not read below version 3
  s = read(dump(j), before);
  EXPECT_EQ(s.grain_options.type, 0);
}

// A path that is missing or not text leaves the member as the caller had it, without an exception.
// id_hash is required, and the number in the file is taken as it is, even when it does not belong
// to the id.
TEST(StateJson, ProfileReferenceKeys) {
  State before;
  before.film.profile.local_path = "previous/path";
  before.film.profile.cache_dir_path = "previous/cache";
  json j = golden_json();
  auto& profile = j["state"]["film"]["profile"];
  profile.erase("local_path");
  profile["cache_dir_path"] = 5;  // not text: kept as it was
  profile["path_hash"] = 1;
  profile["id_hash"] = 99;
  State s = read(dump(j), before);
  EXPECT_EQ(s.film.profile.local_path, "previous/path");
  EXPECT_EQ(s.film.profile.cache_dir_path, "previous/cache");
  EXPECT_EQ(s.film.profile.storage_dir_path, "");
  EXPECT_EQ(s.film.profile.id_hash, 99u);  // read back unchanged

  profile.erase("id_hash");
  EXPECT_EQ(read_error(dump(j)), "Lumidrex error: The state file's \"state.film.profile.id_hash\" is missing");
}

// The null value stands for the case without the key; the other two give it a value of the wrong
// type. All three must read as false without an exception, whereas a number for "enabled" is
// refused.
TEST(StateJson, PeriodJitterIsOptional) {
  for (const json& value : {json(), json("yes"), json(1)}) {
    json j = golden_json();
    if (value.is_null()) j["state"]["film_damage"].erase("period_jitter");
    else j["state"]["film_damage"]["period_jitter"] = value;
    EXPECT_FALSE(read(dump(j)).film_damage.period_jitter) << value.dump();
  }
}

// Grows the default three entries to four. Places 0 to 3 then hold the copy named "sparks", the
// old second, the old third and the old first.
TEST(StateJson, DamageListTakesTheLengthOfTheFile) {
  json j = golden_json();
  auto& list = j["state"]["film_damage"]["damage_types"];
  json fourth = list[2];
  fourth.erase("cereal_class_version");
  fourth["id"] = "sparks";
  fourth["amount"]["value"] = 11.0;
  // The old first element moves to the end, so it gives up the version, which belongs on the first
  // element of the list.
  list[0].erase("cereal_class_version");
  list.push_back(fourth);
  // Reorder so that the first element still carries the version.
  json reordered = json::array({list[3], list[1], list[2], list[0]});
  // Started from an object with only the version, since a key added to an existing ordered object
  // would come last.
  reordered[0] = json::object({{"cereal_class_version", 2}});
  for (auto it = fourth.begin(); it != fourth.end(); ++it) reordered[0][it.key()] = it.value();
  list = reordered;

  const State s = read(dump(j));
  ASSERT_EQ(s.film_damage.damage_types.size(), 4u);
  const auto& types = s.film_damage.damage_types;
  EXPECT_EQ(types[0].id, "sparks");
  EXPECT_FLOAT_EQ(types[0].amount.value, 11);
  // The three existing elements keep their repository parameters and output ranges.
  EXPECT_FALSE(types[2].type_params.random_warp);
  EXPECT_FLOAT_EQ(types[2].scale.out_max, 1.f);
  EXPECT_EQ(types[3].id, "dust");
  // Parameters that are not in the file belong to the place in the list, not to the id. Place 3 is
  // a new element, so it has the true and 2 of a fresh entry rather than anything carried over
  // from the old one.
  EXPECT_TRUE(types[3].type_params.random_warp);
  EXPECT_FLOAT_EQ(types[3].scale.out_max, 2.f);
}

TEST(StateJson, FailuresNameTheKeyAndWhatItMustHold) {
  const json golden = golden_json();
  const auto missing = [](const std::string& key) { return "Lumidrex error: The state file's \"" + key + "\" is missing"; };
  const auto must = [](const std::string& key, const std::string& type) {
    return "Lumidrex error: The state file's \"" + key + "\" must be " + type;
  };
  const struct {
    const char* name;
    std::function<void(json&)> edit;
    std::string text;
  } cases[] = {
      {"missing overscan", [](json& j) { j["state"].erase("overscan"); }, missing("state.overscan")},
      {"developer at version 8", [](json& j) { j["state"]["input"].erase("developer"); }, missing("state.input.developer")},
      {"version moved to print_media",
       [](json& j) {
         // film loses its version and print_media gains one. The reader meets film first, so it
         // must report film's version as missing and not take one from a later object of the same
         // type.
         j["state"]["film"].erase("cereal_class_version");
         json media = json::object({{"cereal_class_version", 3}});
         for (auto& [k, v] : j["state"]["print_options"]["print_media"].items()) media[k] = v;
         j["state"]["print_options"]["print_media"] = media;
       },
       missing("state.film.cereal_class_version")},
      {"number for a boolean", [](json& j) { j["state"]["enabled"] = 1; }, must("state.enabled", "a boolean")},
      {"fraction for an integer", [](json& j) { j["state"]["film_breath"]["period"] = 2.5; },
       must("state.film_breath.period", "an integer that fits 32 bits")},
      {"integer beyond 32 bits", [](json& j) { j["state"]["overscan"]["perforation_mode"] = 4294967296LL; },
       must("state.overscan.perforation_mode", "an integer that fits 32 bits")},
      {"text for a number", [](json& j) { j["state"]["print_options"]["exposure"] = "1"; },
       must("state.print_options.exposure", "a number")},
      {"number for a text", [](json& j) { j["state"]["overscan"]["id"] = 3; },
       must("state.overscan.id", "a string")},
      {"negative hash", [](json& j) { j["state"]["film"]["profile"]["id_hash"] = -1; },
       must("state.film.profile.id_hash", "an unsigned integer that fits 64 bits")},
      {"negative class version", [](json& j) { j["state"]["film"]["cereal_class_version"] = -3; },
       must("state.film.cereal_class_version", "an unsigned integer that fits 32 bits")},
      {"number for a range", [](json& j) { j["state"]["output"]["opacity"] = 100; },
       must("state.output.opacity", "an object")},
      {"text for a record list", [](json& j) { j["state"]["film_damage"]["damage_types"] = "none"; },
       must("state.film_damage.damage_types", "an array")},
      {"object for a record list", [](json& j) { j["state"]["film_damage"]["damage_types"] = json::object(); },
       must("state.film_damage.damage_types", "an array")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case edits its own copy, so edits do not add up. The 4294967296 used for
    // perforation_mode is 2^32, one more than the largest unsigned 32-bit value.
    json j = golden;
    c.edit(j);
    EXPECT_EQ(read_error(dump(j)), c.text);
  }
  json j = golden;
  j["state"]["print_options"]["exposure"] = 3;  // an integer is a number
  EXPECT_FLOAT_EQ(read(dump(j)).print_options.exposure, 3);
}

TEST(StateJson, MalformedTextsThrowAndNeverCrash) {
  // Text that is not JSON is named so, with the parser's reason and place.
  EXPECT_EQ(read_error(""), "Lumidrex error: The state file is not JSON: The document is empty. (at byte 0)");
  // The "n" could begin null, so the parser gives up at the "o", which is byte 1 counting from 0.
  EXPECT_EQ(read_error("not json at all"), "Lumidrex error: The state file is not JSON: Invalid value. (at byte 1)");
  // The text fills bytes 0 to 10, so byte 11 is its end, where an array element or "]" was due.
  EXPECT_EQ(read_error("{\"state\": ["),
            "Lumidrex error: The state file is not JSON: Invalid value. (at byte 11)");
  // A number, an empty object and an empty array share one message, since none of them has a first
  // member to read the state from.
  const std::string no_root = "Lumidrex error: The state file's root must be an object that holds the state";
  EXPECT_EQ(read_error("42"), no_root);
  EXPECT_EQ(read_error("{}"), no_root);
  EXPECT_EQ(read_error("[]"), no_root);
  // A root array is read from its first element.
  State changed;
  changed.overscan.flip = true;
  const json array = json::array({json::parse(write(changed))["state"]});
  EXPECT_TRUE(read(dump(array)).overscan.flip);

  // Every cut of the golden text fails with a reader exception.
  const std::string golden = shared_data_file("default_state.json");
  // Tries lengths 0, 37, 74 and so on, stopping at least two bytes short of the full text. Adding
  // 1 on the left avoids size() - 1, which would wrap to a huge number for an empty file.
  // read_error catches only cereal::Exception, so an exception of another kind fails the test.
  for (std::size_t length = 0; length + 1 < golden.size(); length += 37) {
    const std::string error = read_error(golden.substr(0, length));
    EXPECT_FALSE(error.empty()) << length;
  }
}

TEST(StateJson, HandWrittenVersionOneFile) {
  State s;
  // These three members are absent from the version-1 file. They are set away from their defaults
  // so that the last checks can tell a kept value from a reset one.
  s.film_damage.period = 9;
  s.overscan.id = "film_gates_super_8mm_133";
  s.output.clipping_colors.enabled = true;
  std::istringstream in(data_file("state_v1.json"));
  read_state_document(in, s);  // in place: assigning a State would recompute the id hashes

  EXPECT_FALSE(s.enabled);
  EXPECT_TRUE(s.input.enabled);
  EXPECT_EQ(s.input.space.type, QVRT_Camera);
  EXPECT_EQ(s.input.space.name, "Choose Camera");
  EXPECT_EQ(s.input.space.expandable, 1u);
  EXPECT_EQ(s.input.space.transform_func.is_identity, 0u);
  EXPECT_EQ(s.input.camera.profile.id, "arri-alexa");
  EXPECT_EQ(s.input.camera.profile.id_hash, 12345u);
  EXPECT_EQ(s.input.camera.profile.local_path, "LUTs/camera/arri.clut");
  EXPECT_FLOAT_EQ(s.input.camera.exposure.compensation, 0.5f);
  EXPECT_FLOAT_EQ(s.input.ca_reduction.amount.value, 25);
  EXPECT_TRUE(s.input.precision_half);  // not in a version-1 input
  EXPECT_FALSE(s.film.enabled);
  EXPECT_FLOAT_EQ(s.film.iso_index, -1.5f);
  EXPECT_EQ(s.film.profile.storage_dir_path, "/old/container/");
  EXPECT_EQ(s.expand.value.mode, 1);
  EXPECT_FLOAT_EQ(s.expand.blacks.value, 5);
  EXPECT_FLOAT_EQ(s.expand.clipping.high, 0.003f);
  EXPECT_FLOAT_EQ(s.print_options.exposure, 1);
  EXPECT_EQ(s.print_options.print_model, 100);
  EXPECT_EQ(s.print_options.color_head.blending.mode, 2);
  EXPECT_TRUE(s.print_options.color_head.colors_gang);
  EXPECT_FLOAT_EQ(s.grain_options.scale.value, 12);
  // This is the default bound, not one from the file, by the rule that GrainStartsFromItsDefaults
  // checks.
  EXPECT_FLOAT_EQ(s.grain_options.scale.max, 48);
  EXPECT_FLOAT_EQ(s.grain_options.canvas_size.width, 4096);
  EXPECT_FALSE(s.grain_options.is_clustered);
  EXPECT_FLOAT_EQ(s.grain_options.resolution_factor.value, 75);
  EXPECT_TRUE(s.bloom_options.mask_view.mode);
  EXPECT_FLOAT_EQ(s.bloom_options.bloom.thresholds.max, 99);
  EXPECT_FLOAT_EQ(s.bloom_options.bloom.inverse_mask.edge_radius, 16);
  EXPECT_FLOAT_EQ(s.halation_options.exposure.high.value, 90);
  EXPECT_FLOAT_EQ(s.halation_options.smoothness.value, 0);
  EXPECT_FLOAT_EQ(s.vignette_options.gradient.first.value, 30);  // by position, keys unchecked
  EXPECT_FLOAT_EQ(s.vignette_options.gradient.second.value, 80);
  EXPECT_FLOAT_EQ(s.vignette_options.position.coord(0), 0.25f);
  EXPECT_FLOAT_EQ(s.vignette_options.position.coord(1), -0.5f);
  EXPECT_TRUE(s.vignette_options.position.in_progress);
  EXPECT_EQ(s.film_breath.length, 48);
  EXPECT_FLOAT_EQ(s.film_breath.color.impact.value, 40);
  EXPECT_FLOAT_EQ(s.gate_weave.rotate.impact.value, 6);
  EXPECT_FLOAT_EQ(s.gate_weave.translate_x, 0.1f);
  EXPECT_TRUE(s.output.false_colors.enabled);
  EXPECT_FLOAT_EQ(s.output.opacity.value, 85);
  EXPECT_EQ(s.export_options.options.resolution, 0);
  EXPECT_FALSE(s.export_options.enabled.camera_profile);
  EXPECT_TRUE(s.export_options.enabled.developer);
  // Members the version-1 state did not have keep what they were.
  EXPECT_EQ(s.film_damage.period, 9);
  EXPECT_EQ(s.overscan.id, "film_gates_super_8mm_133");
  EXPECT_TRUE(s.output.clipping_colors.enabled);
  EXPECT_FALSE(s.film_compression.enabled);
}

// Preset lists go through the same archives as the state but without a State around them. The
// first entry and the first halation record in the list therefore carry the class versions of
// their types.
TEST(StateJson, ToolPresetLists) {
  states::HalationProfileList list;
  list.default_id = "soft";
  list.profiles.resize(2);
  list.profiles[0] = {"Soft", "soft", {}};
  list.profiles[1] = {"Strong", "strong", {}};
  list.profiles[1].profile.opacity.value = 95;
  std::ostringstream out;
  {
    // The inner block destroys the writer before the text is parsed, so that whatever it writes on
    // closing is included.
    JsonWriter ar(out, state_writer_options());
    ar(cereal::make_nvp("film", list));
  }
  json written = json::parse(out.str());
  const json& body = written["film"];
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"cereal_class_version", "name", "group_name", "revision", "default_id",
                                            "profiles"}));
  // An entry and the halation record inside it are separate types, so the first entry holds two
  // versions, its own 1 and the record's 3. The second entry repeats neither of its own.
  EXPECT_EQ(body["profiles"][0]["cereal_class_version"], 1);
  EXPECT_FALSE(body["profiles"][1].contains("cereal_class_version"));
  EXPECT_EQ(body["profiles"][0]["profile"]["cereal_class_version"], 3);

  // A hand-written list whose halation records are of version 1.
  const std::string file = R"({"film": {"cereal_class_version": 1, "name": "halation", "group_name": "film",
    "revision": 4, "default_id": "b", "profiles": [
      {"cereal_class_version": 1, "name": "A", "id": "a", "profile": )" +
                           [] {
                             // Turns the current default halation record into a version 1 record:
                             // the number is lowered and smoothness, which came with version 2, is
                             // removed. The hue of 7 marks the record as the one from this text.
                             json h = golden_json()["state"]["halation_options"];
                             h["cereal_class_version"] = 1;
                             h.erase("smoothness");
                             h["hue"]["value"] = 7.0;
                             return h.dump();
                           }() +
                           R"(},
      {"name": "B", "id": "b", "profile": {"enabled": true, "basic_size": 1.0,
        "mask_view": {"mode": false, "level": 1.0},
        "exposure": {"threshold": {"value": 1.0, "min": 0.0, "max": 100.0},
                     "low": {"value": 2.0, "min": 0.0, "max": 100.0},
                     "high": {"value": 3.0, "min": 0.0, "max": 100.0}},
        "local_diffusion": {"value": 4.0, "min": 0.0, "max": 100.0},
        "hue": {"value": 5.0, "min": 0.0, "max": 100.0}, "power": {"value": 6.0, "min": 0.0, "max": 100.0},
        "blue_compensation": {"value": 7.0, "min": 0.0, "max": 100.0},
        "global_diffusion": {"value": 8.0, "min": 0.0, "max": 100.0},
        "opacity": {"value": 9.0, "min": 0.0, "max": 100.0}, "smoothness": {"value": 50.0, "min": 0.0, "max": 100.0}}}
    ]}})";
  std::istringstream in(file);
  JsonReader ar(in);
  states::HalationProfileList loaded;
  ar(cereal::make_nvp("film", loaded));
  EXPECT_EQ(loaded.revision, 4);
  ASSERT_EQ(loaded.profiles.size(), 2u);
  // Asserted before use because find returns a pointer, which the checks below dereference.
  ASSERT_NE(loaded.find("b"), nullptr);
  EXPECT_TRUE(loaded.find("b")->profile.enabled);
  EXPECT_FLOAT_EQ(loaded.find("b")->profile.opacity.value, 9);
  // B's text gives 50 for smoothness. It must be passed over although B's own halation object
  // carries no version, leaving the default 0.
  EXPECT_FLOAT_EQ(loaded.find("b")->profile.smoothness.value, 0);  // version 1 from the first record
  EXPECT_FLOAT_EQ(loaded.find("b")->profile.opacity.out_max, 1);
  EXPECT_FLOAT_EQ(loaded.find("a")->profile.hue.value, 7);
}

}  // namespace
}  // namespace lumidrex
