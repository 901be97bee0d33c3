// Every record read at every class version it accepts, each from a small file written for
// that version: the file holds exactly the keys of that version, every value changed from its
// default. A key the version has must be read, a later key must not be looked for.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "lumidrex/state/StateJson.h"

namespace lumidrex {
namespace {

using json = nlohmann::ordered_json;

json golden_state() {
  std::ifstream in(std::filesystem::path(LUMIDREX_TESTING_DIR) / "data" / "default_state.json");
  return json::parse(in);
}

// A key that a record's form gained after version 0, and the version that brought it.
struct Gate {
  const char* key;
  std::uint32_t from;
};

// A nested record that is not the first of its type in the state file but is in the record's
// own small file, so it carries its type's version there.
struct NestedVersion {
  const char* pointer;
  std::uint32_t version;
};

struct RecordVersions {
  const char* name;
  const char* pointer;  // the record's first object in the default state file
  std::uint32_t current;
  std::vector<Gate> gates;
  std::vector<NestedVersion> nested = {};
  std::vector<const char*> kept = {};  // leaves the reader does not take from the file
  // Reads {"r": object} into a default record, runs the record's own check and writes it back.
  std::function<json(const std::string& file, std::uint32_t version)> read_back = {};
};

template <class Record>
RecordVersions record(RecordVersions r, std::function<void(const Record&, std::uint32_t)> check = {}) {
  r.read_back = [check](const std::string& file, std::uint32_t version) {
    Record value;
    {
      std::istringstream in(file);
      JsonReader reader(in);
      reader(cereal::make_nvp("r", value));
    }
    if (check) check(value, version);
    std::ostringstream out;
    {
      JsonWriter writer(out, state_writer_options());
      writer(cereal::make_nvp("r", value));
    }
    return json::parse(out.str())["r"];
  };
  return r;
}

bool computed(const std::string& key) {
  return key == "cereal_class_version" || key == "path_hash" || key == "cache_dir_hash" || key == "storage_dir_hash";
}

// Enumerations the reader range-checks take another of their own values instead of plus one.
bool changed_enumeration(const std::string& key, json& value) {
  if (key == "space.type") {
    value = value.get<std::int64_t>() == 30 ? 0 : 30;
    return true;
  }
  if (key == "print_model") {
    value = value.get<std::int64_t>() == 100 ? 200 : 100;
    return true;
  }
  return false;
}

// Every leaf changed: booleans flipped, integers and hashes plus one, numbers 0.25 (0.75 where
// that is the default), texts lengthened. Class versions and computed hashes stay.
void mark(json& j) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!computed(it.key()) && !changed_enumeration(it.key(), it.value())) mark(it.value());
  } else if (j.is_array()) {
    for (auto& e : j) mark(e);
  } else if (j.is_boolean()) {
    j = !j.get<bool>();
  } else if (j.is_number_unsigned()) {
    j = j.get<std::uint64_t>() + 1;
  } else if (j.is_number_integer()) {
    j = j.get<std::int64_t>() + 1;
  } else if (j.is_number_float()) {
    j = j.get<double>() == 0.25 ? 0.75 : 0.25;
  } else if (j.is_string()) {
    j = j.get<std::string>() + "~";
  }
}

// Without class versions and computed hashes, as an unordered object for comparing.
nlohmann::json comparable(const json& j) {
  if (j.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!computed(it.key())) out[it.key()] = comparable(it.value());
    return out;
  }
  if (j.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : j) out.push_back(comparable(e));
    return out;
  }
  return nlohmann::json::parse(j.dump());
}

json with_version_first(const json& object, std::uint32_t version) {
  json out = json::object({{"cereal_class_version", version}});
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key() != "cereal_class_version") out[it.key()] = it.value();
  return out;
}

std::vector<RecordVersions> record_table() {
  const std::vector<const char*> grain_kept = {"/scale/min", "/scale/max", "/resolution_factor/min",
                                               "/resolution_factor/max"};
  return {
      record<State>({"State", "/state", 7, {{"film_compression", 2}, {"film_damage", 6}, {"overscan", 7}}, {},
                     {"/grain_options/scale/min", "/grain_options/scale/max", "/grain_options/resolution_factor/min",
                      "/grain_options/resolution_factor/max"}}),
      record<states::Input>({"Input",
                             "/state/input",
                             8,
                             {{"wb", 2}, {"precision_half", 3}, {"space_active", 4}, {"developer", 8}}}),
      record<states::Camera>({"Camera", "/state/input/camera", 2, {}}),
      record<states::Camera::Exposure>({"Camera::Exposure", "/state/input/camera/exposure", 0, {}}),
      record<states::CAReduction>({"CAReduction", "/state/input/ca_reduction", 1, {}}),
      record<states::WhiteBalance>({"WhiteBalance", "/state/input/wb", 1, {}}),
      // Below version 2 the file also holds "include" (false here), which goes to the build flag.
      record<states::Developer>({"Developer", "/state/input/developer", 2, {}},
                                [](const states::Developer& d, std::uint32_t version) {
                                  EXPECT_EQ(d.include, version >= 2) << "include at version " << version;
                                }),
      record<states::FilmProfile>({"FilmProfile", "/state/film", 3, {{"compensate_paper", 2}}}),
      record<states::FilmCompression>(
          {"FilmCompression", "/state/film_compression", 1, {}, {{"/white_point", 1}}}),
      record<states::Expand>({"Expand", "/state/expand", 2, {}}),
      record<states::Cut>({"Cut", "/state/expand/blacks", 1, {}}),
      record<states::Print>({"Print",
                             "/state/print_options",
                             5,
                             {{"cineon_print_space", 2}, {"print_media", 3}, {"toning", 4}},
                             {{"/print_media", 3}}}),
      record<states::ColorHead>({"ColorHead", "/state/print_options/color_head", 2, {}}),
      record<states::ColorHead::Blending>({"ColorHead::Blending", "/state/print_options/color_head/blending", 0, {}}),
      record<states::SplitToning>({"SplitToning", "/state/print_options/toning", 2, {}}),
      record<states::Grain>({"Grain",
                             "/state/grain_options",
                             5,
                             {{"resolution_factor", 2}, {"resolution_type", 2}, {"type", 3}},
                             {},
                             grain_kept}),
      record<states::Bloom>({"Bloom", "/state/bloom_options", 2, {}}),
      record<states::Halation>({"Halation", "/state/halation_options", 3, {{"smoothness", 2}}}),
      record<states::Vignette>({"Vignette", "/state/vignette_options", 2, {}}),
      record<states::FilmBreath>({"FilmBreath", "/state/film_breath", 2, {}}),
      record<states::TimeCurve>({"TimeCurve", "/state/film_breath/exposure", 0, {}}),
      record<states::GateWeave>({"GateWeave", "/state/gate_weave", 2, {}, {{"/translate_curve_x", 0}}}),
      record<states::Output>({"Output", "/state/output", 4, {{"space_active", 2}, {"clipping_colors", 3}}}),
      record<states::FalseColors>({"FalseColors", "/state/output/false_colors", 3, {{"scale_enabled", 2}}}),
      record<states::ClippingColors>({"ClippingColors", "/state/output/clipping_colors", 1, {}}),
      record<states::Export>({"Export",
                              "/state/export_options",
                              4,
                              {{"enabled.film_damage", 3},
                               {"enabled.film_compression", 3},
                               {"enabled.developer", 3},
                               {"enabled.overscan", 4}}}),
      record<states::FilmDamage>({"FilmDamage", "/state/film_damage", 3, {{"amount_jitter", 2}, {"freeze", 3}}}),
      record<states::PatchState>({"PatchState", "/state/film_damage/damage_types/0", 2, {}}),
      record<states::Overscan>({"Overscan",
                                "/state/overscan",
                                2,
                                {{"lens_zoom", 2}, {"offset_x", 2}, {"offset_y", 2}, {"film_orientation", 2}}}),
  };
}

TEST(StateVersions, EveryRecordReadsEveryVersionItAccepts) {
  const json golden = golden_state();
  for (const RecordVersions& r : record_table()) {
    const json defaults = golden.at(json::json_pointer(r.pointer));
    json marked = defaults;
    mark(marked);
    for (const char* leaf : r.kept) marked[json::json_pointer(leaf)] = defaults.at(json::json_pointer(leaf));

    // Every version up to the written one, and one above it, which reads every key.
    for (std::uint32_t version = 0; version <= r.current + 1; ++version) {
      SCOPED_TRACE(std::string(r.name) + " version " + std::to_string(version));
      json file = marked;
      json expected = marked;
      for (const Gate& gate : r.gates) {
        if (gate.from <= version) continue;
        file.erase(gate.key);
        expected[gate.key] = defaults.at(gate.key);  // not read: the default stays
      }
      for (const NestedVersion& nested : r.nested) {
        const json::json_pointer at(nested.pointer);
        if (file.contains(at)) file[at] = with_version_first(file[at], nested.version);
      }
      if (std::string(r.name) == "Developer" && version < 2) file["include"] = false;
      file = with_version_first(file, version);

      json written;
      ASSERT_NO_THROW(written = r.read_back(json::object({{"r", file}}).dump(), version)) << file.dump();
      // The differences as a patch from what should have been read to what was.
      EXPECT_EQ(nlohmann::json::diff(comparable(expected), comparable(written)), nlohmann::json::array());
    }
  }
}

}  // namespace
}  // namespace lumidrex
