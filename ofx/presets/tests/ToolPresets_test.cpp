#include "lumidrex/ofx/presets/ToolPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "PresetFiles.h"
#include "lumidrex/ofx/presets/PresetSelector.h"

namespace lumidrex::ofx {
namespace {

using test::BundleTest;
using test::LogLines;
using test::make_list;
using test::preset_text;
using test::shared_log_lines;
using json = nlohmann::json;

TEST(ToolPresets, FileLayout) {
  const std::filesystem::path bundle = "/b/EmulsionFx.ofx.bundle";
  const std::string profiles = "/b/EmulsionFx.ofx.bundle/Contents/Resources/profiles/";
  EXPECT_EQ(preset_file<states::BloomProfileList>(bundle, -1), profiles + "bloom/index_film.json");
  EXPECT_EQ(preset_file<states::BloomProfileList>(bundle, 0), profiles + "bloom/index_cinematic_film.json");
  EXPECT_EQ(preset_file<states::BloomProfileList>(bundle, 1), profiles + "bloom/index_photo_film.json");
  EXPECT_EQ(preset_file<states::FilmDamageProfileList>(bundle, -1), profiles + "damage/index_dirt.json");
  EXPECT_EQ(preset_file<states::FilmBreathProfileList>(bundle, -1), profiles + "film_breath/index_film.json");
  EXPECT_EQ(preset_file<states::GateWeaveProfileList>(bundle, 0), profiles + "gate_weave/index_cinematic_film.json");
  EXPECT_EQ(preset_file<states::GrainProfileList>(bundle, 1), profiles + "grain/index_photo_film.json");
  EXPECT_EQ(preset_file<states::HalationProfileList>(bundle, -1), profiles + "halation/index_film.json");
}

TEST_F(BundleTest, MissingKindsAreLoggedAndAbsent) {
  using List = states::GrainProfileList;
  write_list<List>(-1, make_list<List>({{"a", "A"}, {"b", "B"}}));
  const auto repository = PresetRepository<List>::load(bundle);
  ASSERT_EQ(repository.lists.size(), 1u);
  ASSERT_TRUE(repository.list());
  EXPECT_EQ((*repository.list())->profiles.size(), 2u);
  for (const int kind : {0, 1}) {
    const auto missing = repository.list(kind);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().value(), 602);
    EXPECT_EQ(missing.error().message(), "Lumidrex error: Could not find profile repository: film");
    const auto lines = shared_log_lines("Tool profile " + preset_file<List>(bundle, kind).string());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("INFO: Tool profile " + preset_file<List>(bundle, kind).string() + " has not been found"),
              std::string::npos);
  }
}

TEST_F(BundleTest, ToolWithoutFolder) {
  using List = states::FilmDamageProfileList;
  const auto repository = PresetRepository<List>::load(bundle);
  EXPECT_TRUE(repository.lists.empty());
  EXPECT_EQ(repository.list().error().message(), "Lumidrex error: Could not find profile repository: dirt");
  EXPECT_EQ(shared_log_lines(bundle.string() + "/Contents/Resources/profiles/damage/index_").size(), 3u);
}

// Texts that must not read, each with the reason.
std::vector<std::pair<std::string, std::string>> broken_texts() {
  using List = states::HalationProfileList;
  const json good = json::parse(preset_text(make_list<List>({{"a", "A"}, {"b", "B"}})));
  std::vector<std::pair<std::string, std::string>> texts;
  texts.emplace_back("truncated", preset_text(make_list<List>({{"a", "A"}})).substr(0, 200));
  json renamed = {{"cinema", good["film"]}};
  texts.emplace_back("root member not named by the group", renamed.dump());
  json no_default = good;
  no_default["film"].erase("default_id");
  texts.emplace_back("list without default_id", no_default.dump());
  json no_version = good;
  no_version["film"]["profiles"][0]["profile"].erase("cereal_class_version");
  texts.emplace_back("first record without class version", no_version.dump());
  json no_opacity = good;
  no_opacity["film"]["profiles"][1]["profile"].erase("opacity");
  texts.emplace_back("record without a key of its version", no_opacity.dump());
  texts.emplace_back("nested too deep", std::string(5000, '[') + std::string(5000, ']'));
  texts.emplace_back("empty", "");
  return texts;
}

TEST(ToolPresets, BrokenTextsDoNotRead) {
  for (const auto& [reason, text] : broken_texts()) {
    states::HalationProfileList list;
    const Error error = read_preset_list(text, list);
    EXPECT_EQ(error.value(), 400) << reason;
    EXPECT_FALSE(error.message().empty()) << reason;
    EXPECT_TRUE(list.index.empty()) << reason;
  }
}

// The plug-in reads preset files in the host's process: a number past either end of the double
// range, which the parser would read past its table of powers, is refused before parsing.
TEST(ToolPresets, NumbersPastTheDoubleRangeAreRefused) {
  using List = states::BloomProfileList;
  for (const std::string token : {"-180.00010000000000032464e-335", "1.2345678901234567890123e-330", "1.8e308"}) {
    json j = json::parse(preset_text(make_list<List>({{"a", "A"}})));
    j.begin().value()["profiles"][0]["profile"]["mask_view"]["level"] = "@number@";
    std::string text = j.dump();
    text.replace(text.find("\"@number@\""), 10, token);
    List list;
    const Error error = read_preset_list(text, list);
    EXPECT_EQ(error.value(), 400) << token;
    EXPECT_EQ(error.message(), "Lumidrex error: The state file holds the number " + token +
                                   ", which lies outside the range of a double");
    EXPECT_TRUE(list.index.empty()) << token;
  }
}

TEST_F(BundleTest, FileThatFailsIsLoggedAndNotStored) {
  using List = states::HalationProfileList;
  write_file<List>(-1, broken_texts()[3].second);
  write_list<List>(1, make_list<List>({{"p", "P"}}));
  const auto repository = PresetRepository<List>::load(bundle);
  EXPECT_FALSE(repository.list(-1));
  ASSERT_TRUE(repository.list(1));
  const auto lines = shared_log_lines("Tool profile " + preset_file<List>(bundle, -1).string() + " could not be read");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("ERROR : "), std::string::npos);
}

TEST(ToolPresets, MemberOrderIsFree) {
  using List = states::BloomProfileList;
  auto list = make_list<List>({{"soft", "Soft"}, {"hard", "Hard"}}, "hard");
  list.profiles[1].profile.impact.value = 12;
  list.profiles[1].profile.bloom.thresholds.upper_value = 91;
  // nlohmann::json keeps members sorted by key, not in the writer's order.
  const std::string written = preset_text(list);
  const std::string sorted = json::parse(written).dump();
  ASSERT_LT(written.find("\"name\""), written.find("\"group_name\""));
  ASSERT_GT(sorted.find("\"name\""), sorted.find("\"group_name\""));
  List read;
  ASSERT_FALSE(read_preset_list(sorted, read));
  EXPECT_EQ(read.default_id, "hard");
  ASSERT_TRUE(find_profile(read, "hard"));
  EXPECT_FLOAT_EQ((*find_profile(read, "hard"))->profile.impact.value, 12);
  EXPECT_FLOAT_EQ((*find_profile(read, "hard"))->profile.bloom.thresholds.upper_value, 91);
}

TEST_F(BundleTest, DuplicateIdsResolveToTheLastAndWarnOnce) {
  using List = states::GateWeaveProfileList;
  auto list = make_list<List>({{"a", "A1"}, {"b", "B"}, {"a", "A2"}, {"a", "A3"}, {"c", "C1"}, {"c", "C2"}});
  for (std::size_t i = 0; i < list.profiles.size(); ++i) list.profiles[i].profile.period = static_cast<int>(i + 1);
  write_list<List>(-1, list);
  LogLines log;
  const auto repository = PresetRepository<List>::load(bundle, log.sink());
  const List& read = **repository.list();
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].first, PresetLogLevel::warning);
  EXPECT_NE(log.lines[0].second.find("\"a\""), std::string::npos);
  EXPECT_NE(log.lines[1].second.find("\"c\""), std::string::npos);
  EXPECT_EQ((*find_profile(read, "a"))->profile.period, 4);
  EXPECT_EQ((*find_profile(read, "c"))->profile.period, 6);
  EXPECT_EQ((*find_profile(read, "b"))->profile.period, 2);
}

TEST_F(BundleTest, ProcessWideRepositoryIsReadOnce) {
  using List = states::HalationProfileList;
  write_list<List>(-1, make_list<List>({{"first", "First"}}));
  const auto& repository = preset_repository<List>(bundle);
  write_list<List>(-1, make_list<List>({{"second", "Second"}}));
  const auto& again = preset_repository<List>(bundle);
  EXPECT_EQ(&again, &repository);
  ASSERT_TRUE(repository.list());
  EXPECT_TRUE(find_profile(**repository.list(), "first"));
  EXPECT_FALSE(find_profile(**repository.list(), "second"));
}

TEST(ToolPresets, FindProfile) {
  using List = states::FilmBreathProfileList;
  auto list = make_list<List>({{"x", "X"}, {"", "Nameless id"}});
  list.rebuild_index();
  ASSERT_TRUE(find_profile(list, "x"));
  EXPECT_EQ(*find_profile(list, "x"), &list.profiles[0]);
  EXPECT_EQ(*find_profile(list, ""), &list.profiles[1]);  // indexed under the empty id
  const auto missing = find_profile(list, "y");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().value(), 602);
  EXPECT_TRUE(missing.error().stored_message().empty());
}

// The index is keyed by the id's hash: an entry found under the requested id's hash that has
// another id is not the requested preset.
TEST(ToolPresets, AnEntryUnderTheIdsHashWithAnotherIdIsNotFound) {
  using List = states::GrainProfileList;
  auto list = make_list<List>({{"other", "Other"}});
  list.rebuild_index();
  list.index[fnv1a64("wanted")] = 0;  // as a hash collision would file it
  const auto found = find_profile(list, "wanted");
  ASSERT_FALSE(found) << "found " << (*found)->id;
  EXPECT_EQ(found.error().value(), 602);
  EXPECT_TRUE(find_profile(list, "other"));
}

// The serialised form of a record, to compare every field a file holds.
template <class T>
std::string record_json(const T& record) {
  std::ostringstream out;
  {
    JsonWriter ar(out, state_writer_options());
    ar(cereal::make_nvp("r", record));
  }
  return out.str();
}

template <class T>
class ApplyPreset : public ::testing::Test {};
using Records = ::testing::Types<states::Bloom, states::FilmBreath, states::FilmDamage, states::GateWeave,
                                 states::Grain, states::Halation>;
TYPED_TEST_SUITE(ApplyPreset, Records);

// Every field of the preset reaches the State, but byte 0 and enabled stay the State's.
TYPED_TEST(ApplyPreset, RecordReachesStateWithItsFlagsKept) {
  using T = TypeParam;
  using List = typename PresetTool<T>::List;
  for (const bool flags : {false, true}) {
    State state;
    T& record = state.*PresetTool<T>::record;
    record.include = flags;
    record.enabled = flags;
    // A preset as a file gives it: written with different values and read back.
    auto list = make_list<List>({{"p", "P"}});
    T& written = list.profiles[0].profile;
    written.enabled = !flags;
    written.include = !flags;
    if constexpr (requires { written.impact.value; }) written.impact.value = 37;
    if constexpr (requires { written.opacity.value; }) written.opacity.value = 41;
    if constexpr (requires { written.amount.value; }) written.amount.value = 43;
    List read;
    ASSERT_FALSE(read_preset_list(preset_text(list), read));
    const T& preset = (*find_profile(read, "p"))->profile;
    ASSERT_NE(record_json(record), record_json(preset));

    apply_preset_record(state, preset);
    EXPECT_EQ(record.include, flags);
    EXPECT_EQ(record.enabled, flags);
    T expected = preset;
    expected.enabled = flags;
    EXPECT_EQ(record_json(record), record_json(expected));
  }
}

TEST(ApplyPreset, DamageTypesKeepTheirRegistrySettings) {
  using List = states::FilmDamageProfileList;
  auto list = make_list<List>({{"p", "P"}});
  auto& types = list.profiles[0].profile.damage_types;
  std::reverse(types.begin(), types.end());  // scratches, hairs, dust
  List read;
  ASSERT_FALSE(read_preset_list(preset_text(list), read));
  const states::FilmDamage& preset = (*find_profile(read, "p"))->profile;
  ASSERT_EQ(preset.damage_types.size(), 3u);
  ASSERT_EQ(preset.damage_types[0].id, "scratches");
  // The file does not hold them: the read entry has those of the record's first type.
  ASSERT_TRUE(preset.damage_types[0].type_params.random_warp);
  ASSERT_FLOAT_EQ(preset.damage_types[0].scale.out_max, 2.f);

  State state;
  apply_preset_record(state, preset);
  const auto& scratches = state.film_damage.damage_types[0];
  ASSERT_EQ(scratches.id, "scratches");
  // Scratches stay upright, with a scale that maps to 0..1.
  EXPECT_FALSE(scratches.type_params.random_warp);
  EXPECT_FALSE(scratches.type_params.random_rotation);
  EXPECT_FLOAT_EQ(scratches.scale.out_max, 1.f);
  const auto& dust = state.film_damage.damage_types[2];
  ASSERT_EQ(dust.id, "dust");
  EXPECT_TRUE(dust.type_params.random_warp);
  EXPECT_FLOAT_EQ(dust.scale.out_max, 2.f);
}

// Hostile values in preset files: each lands inside the range of the code's record (the range
// the tool's slider has), with one warning, and the file's own ranges give way to the record's.
TEST_F(BundleTest, RangedValuesOutsideTheirRangeAreClampedIntoIt) {
  using List = states::BloomProfileList;
  struct Case {
    const char* what;
    std::function<void(states::Bloom&)> edit;
    std::function<float(const states::Bloom&)> value;
    float expected;
  };
  const std::vector<Case> cases = {
      {"falloff 1e30", [](auto& b) { b.falloff.value = 1e30f; }, [](const auto& b) { return b.falloff.value; }, 100},
      {"impact -500", [](auto& b) { b.impact.value = -500; }, [](const auto& b) { return b.impact.value; }, 0},
      {"saturation within a widened range",
       [](auto& b) { b.saturation = {900, -1000, 1000, -10, 10}; },
       [](const auto& b) { return b.saturation.value; }, 100},
      {"the widened range itself",
       [](auto& b) { b.saturation = {50, -1000, 1000, -10, 10}; },
       [](const auto& b) { return b.saturation.min + b.saturation.max + b.saturation.out_min + b.saturation.out_max; },
       0 + 100 + 0 + 1},
      {"threshold 101", [](auto& b) { b.bloom.thresholds.upper_value = 101; },
       [](const auto& b) { return b.bloom.thresholds.upper_value; }, 100},
      {"details 1e39", [](auto& b) { b.edges_mask.details_radius.value = 12.5f; },  // 12.5 is replaced below
       [](const auto& b) { return b.edges_mask.details_radius.value; }, 100},
  };
  auto list = make_list<List>({});
  for (const Case& c : cases) {
    list.profiles.push_back({c.what, c.what, {}});
    c.edit(list.profiles.back().profile);
  }
  std::string text = preset_text(list);
  // Past the float range the reader gives infinity.
  const std::string marker = "\"value\": 12.5";
  ASSERT_NE(text.find(marker), std::string::npos);
  text.replace(text.find(marker), marker.size(), "\"value\": 1e39");
  write_file<List>(-1, text);
  LogLines log;
  const auto repository = PresetRepository<List>::load(bundle, log.sink());
  ASSERT_TRUE(repository.list());
  const List& read = **repository.list();
  for (const Case& c : cases) {
    const auto item = find_profile(read, c.what);
    ASSERT_TRUE(item) << c.what;
    EXPECT_EQ(c.value((*item)->profile), c.expected) << c.what;
  }
  ASSERT_EQ(log.lines.size(), 5u);  // every case but the widened range's own value of 50
  EXPECT_EQ(log.lines[0].second,
            "Tool profile " + preset_file<List>(bundle, -1).string() +
                ": preset \"falloff 1e30\": falloff 1e+30 is outside its range and is taken as 100");

  // The other tools: a damage type against its registry entry, a range that runs from 100 down
  // to 0, a triple, a curve's amplitude.
  auto damage = make_list<states::FilmDamageProfileList>({{"d", "D"}});
  damage.profiles[0].profile.damage_types[0].amount.value = 1e9f;
  damage.profiles[0].profile.total_amount.value = -80;
  write_list(-1, damage);
  const auto dirt = PresetRepository<states::FilmDamageProfileList>::load(bundle);
  const auto& d = (*find_profile(**dirt.list(), "d"))->profile;
  EXPECT_EQ(d.damage_types[0].amount.value, 128);
  EXPECT_EQ(d.total_amount.value, -50);
  auto grain = make_list<states::GrainProfileList>({{"g", "G"}, {"inside", "I"}, {"below", "B"}, {"stored", "S"}});
  grain.profiles[0].profile.resolution_factor.value = 130;
  grain.profiles[0].profile.amount.value = -3;
  // The record's resolution factor runs from 100 down to 0: a value inside stays, one past its
  // low end takes 0. A range the file stores high to low gives way to the record's low to high.
  grain.profiles[1].profile.resolution_factor.value = 40;
  grain.profiles[2].profile.resolution_factor.value = -3;
  grain.profiles[3].profile.amount = {60, 100, 0};
  write_list(-1, grain);
  const auto grains = PresetRepository<states::GrainProfileList>::load(bundle);
  const auto& g = (*find_profile(**grains.list(), "g"))->profile;
  EXPECT_EQ(g.resolution_factor.value, 100);
  EXPECT_EQ(g.amount.value, 0);
  EXPECT_EQ((*find_profile(**grains.list(), "inside"))->profile.resolution_factor.value, 40);
  EXPECT_EQ((*find_profile(**grains.list(), "below"))->profile.resolution_factor.value, 0);
  const auto& stored = (*find_profile(**grains.list(), "stored"))->profile.amount;
  EXPECT_EQ(stored.value, 60);
  EXPECT_EQ(stored.min, 0);
  EXPECT_EQ(stored.max, 100);
  auto weave = make_list<states::GateWeaveProfileList>({{"w", "W"}});
  weave.profiles[0].profile.rotate.impact.value = 250;
  write_list(-1, weave);
  const auto weaves = PresetRepository<states::GateWeaveProfileList>::load(bundle);
  EXPECT_EQ((*find_profile(**weaves.list(), "w"))->profile.rotate.impact.value, 100);
}

// A preset file whose record holds at pointer the number text (NaN and Infinity as the reader
// takes them): the number the read preset holds there, written back by the record's writer.
class PresetNumbers : public BundleTest {
 protected:
  template <class List>
  double fitted(const std::string& pointer, const std::string& number) {
    using ordered = nlohmann::ordered_json;  // the record's keys in their order
    const ordered::json_pointer at("/" + std::string(List::group_constant) + "/profiles/0/profile" + pointer);
    ordered document = ordered::parse(preset_text(make_list<List>({{"p", "P"}})));
    EXPECT_TRUE(document.contains(at)) << pointer;
    document[at] = "@";
    std::string text = document.dump(4);
    text.replace(text.find("\"@\""), 3, number);
    write_file<List>(-1, text);
    LogLines log;
    const auto repository = PresetRepository<List>::load(bundle, log.sink());
    EXPECT_EQ(log.lines.size(), 1u) << pointer << " " << number;
    if (!repository.list()) return -1;
    const auto item = find_profile(**repository.list(), "p");
    if (!item) return -1;
    List written = make_list<List>({});
    written.profiles.push_back(**item);
    return ordered::parse(preset_text(written))[at].template get<double>();
  }
};

// The numbers of a preset that size memory or work land in what the plug-in's controls and
// shipped presets give them (the period slider's 1 to 120, Uniformity's 0.4 to 3, the gate
// weave the animator writes), or on the record's value where no control changes them; a NaN
// takes the record's value.
TEST_F(PresetNumbers, NumbersThatSizeMemoryOrWorkAreFitted) {
  using Read = std::function<double(const std::string&, const std::string&)>;
  const Read breath = [this](auto& p, auto& n) { return fitted<states::FilmBreathProfileList>(p, n); };
  const Read weave = [this](auto& p, auto& n) { return fitted<states::GateWeaveProfileList>(p, n); };
  const Read damage = [this](auto& p, auto& n) { return fitted<states::FilmDamageProfileList>(p, n); };
  const Read grain = [this](auto& p, auto& n) { return fitted<states::GrainProfileList>(p, n); };
  const Read bloom = [this](auto& p, auto& n) { return fitted<states::BloomProfileList>(p, n); };
  const Read halation = [this](auto& p, auto& n) { return fitted<states::HalationProfileList>(p, n); };
  const struct {
    const Read& read;
    const char* pointer;
    const char* number;
    float expected;
  } cases[] = {
      {breath, "/period", "46341", 120},
      {breath, "/length", "46341", 120},
      {breath, "/length", "-5", 1},
      {weave, "/length", "2000000000", 120},
      {weave, "/period", "0", 1},
      {weave, "/scale", "1e30", 1},
      {weave, "/scale", "-1", 0.95f},
      {weave, "/translate_x", "NaN", 0},
      {weave, "/translate_y", "1e30", 0.0025f},
      {weave, "/angle", "-Infinity", -0.01f},
      {damage, "/period", "46341", 120},
      {damage, "/length", "-1000000000", 1},
      {grain, "/canvas_size/width", "1e30", 5200},
      {grain, "/canvas_size/height", "NaN", 3100},
      {grain, "/cluster_size", "1e30", 3},
      {grain, "/cluster_size", "-1", 0.4f},
      {grain, "/cluster_size", "NaN", 1.6f},
      {grain, "/rotation", "-1e30", 1},
      {bloom, "/basic_size", "1e30", 1080},
      {bloom, "/basic_size", "NaN", 1080},
      {bloom, "/edges_mask/edge_radius", "1e9", 5},
      {bloom, "/edges_mask/edge_width", "-1e9", 4},
      {bloom, "/edges_mask/edge_strength", "NaN", 2},
      {bloom, "/bloom/inverse_mask/edge_radius", "1e9", 32},
      {halation, "/basic_size", "-1080", 1080},
      {halation, "/basic_size", "Infinity", 1080},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<float>(c.read(c.pointer, c.number)), c.expected) << c.pointer << " " << c.number;
}

// Names reach the host as labels and ids as the options' values: a name that is no displayable
// text is cleaned, a preset whose id is none is left out, each with one warning.
TEST_F(BundleTest, NamesAndIdsThatAreNoDisplayableTextAreCleanedOrLeftOut) {
  using List = states::HalationProfileList;
  struct Case {
    std::string id, name;
    std::optional<std::string> label;  // none: not offered
  };
  const std::vector<Case> cases = {
      {"plain", "Warm Glow", "Warm Glow"},
      {"lines", "Warm\nGlow\r\n", "Warm Glow"},
      {"controls", "\x01\x1b[31mRed\x7f \t Halo\xc2\x85", "[31mRed Halo"},
      {"latin1", "Caf\xe9 Cr\xe8me", "Caf\xef\xbf\xbd Cr\xef\xbf\xbdme"},
      {"cut", "Ende \xe2\x82", "Ende \xef\xbf\xbd\xef\xbf\xbd"},
      {"overlong", "\xc0\xaf" "etc", "\xef\xbf\xbd\xef\xbf\xbd" "etc"},
      {"surrogate", "\xed\xa0\x80x", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx"},
      {"unicode", "Gl\xc3\xbchen \xe2\x80\x94 \xf0\x9f\x8e\x9e", "Gl\xc3\xbchen \xe2\x80\x94 \xf0\x9f\x8e\x9e"},
      {"blank", "\n\t ", std::nullopt},
      {"bell\x07", "Bell", std::nullopt},
      {"\xff\xfe", "Bytes", std::nullopt},
  };
  auto list = make_list<List>({});
  for (const Case& c : cases) list.profiles.push_back({c.name, c.id, {}});
  write_list(-1, list);
  LogLines log;
  const auto repository = PresetRepository<List>::load(bundle, log.sink());
  PresetSelector<List> selector(repository, {"%s", "%s"});
  const auto options = selector.options();
  for (const Case& c : cases) {
    const auto option = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.id == c.id; });
    if (!c.label) {
      EXPECT_EQ(option, options.end()) << c.name;
      continue;
    }
    ASSERT_NE(option, options.end()) << c.id;
    EXPECT_EQ(option->label, *c.label) << c.id;
  }
  for (const auto& option : options) EXPECT_NO_THROW(json({option.id, option.label}).dump()) << option.id;
  EXPECT_EQ(log.lines.size(), 9u);  // every case but the plain and the unicode names
}

}  // namespace
}  // namespace lumidrex::ofx
