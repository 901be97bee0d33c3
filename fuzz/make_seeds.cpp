// make_seeds <corpus folder> <dictionary folder> <tool preset folder>: writes the seed inputs
// of every fuzz target, one folder per target, with the system's own writers, and the
// dictionaries of the state and preset files (every key those writers use). The tool preset
// files the build ships are copied as they are.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "OlderStateFiles.h"
#include "ProfileFileCache.h"
#include "ZipArchive.h"
#include "db/MessagePack.h"
#include "lumidrex/catalogue/XmpLutFile.h"
#include "lumidrex/catalogue/camera/ProfileInfo.h"
#include "lumidrex/catalogue/camera/References.h"
#include "lumidrex/catalogue/common/ProfileInfo.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/User.h"
#include "lumidrex/state/State.h"
#include "lumidrex/state/StateJson.h"
#include "lumidrex/testing/ProfileFixtures.h"
#include "lumidrex/updater/Benchmark.h"
#include "lumidrex/updater/Settings.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace lumidrex;

namespace {

fs::path corpus;
fs::path dicts;
std::set<std::string> state_keys;
std::set<std::string> preset_keys;

void collect_keys(const json& value, std::set<std::string>& keys) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      keys.insert(key);
      collect_keys(member, keys);
    }
  } else if (value.is_array()) {
    for (const auto& element : value) collect_keys(element, keys);
  }
}

// libFuzzer dictionary: each key as a JSON string token, then the JSON punctuation.
void write_dict(const std::string& name, const std::set<std::string>& keys) {
  std::string text = "# Keys written by the system's own writer.\n";
  for (const auto& key : keys) text += "\"\\\"" + key + "\\\"\"\n";
  for (const char* token : {"{", "}", "[", "]", ":", ",", "true", "false", "null", "-1", "0.5", "1e308",
                            "18446744073709551615", "\\\"", "\\\\u0000"}) {
    text += std::string("\"") + token + "\"\n";
  }
  fuzz::write_bytes(dicts / (name + ".dict"), text);
}

void seed(const std::string& target, const std::string& name, std::string_view bytes) {
  fuzz::write_bytes(corpus / target / name, bytes);
}

std::string read_back(const fs::path& path) {
  const auto bytes = read_file(path.string());
  if (!bytes) throw std::runtime_error("cannot read " + path.string());
  return *bytes;
}

common::profile::ProfileInfo film_record() {
  common::profile::ProfileInfo p;
  p.id = "kodak-vision3-250d";
  p.url = "https://profiles.example/files/kodak-vision3-250d.mlut?sig=1";
  p.file_size = 123456;
  p.revision = 3;
  p.updated_at = 1700000100;
  p.caption = "Vision3 250D";
  p.description = "Daylight negative";
  p.author = "author";
  p.maintainer = "maintainer";
  p.tags = "negative,daylight";
  p.is_published = true;
  p.download_count = 42;
  p.datetime = 1700000000;
  p.ISO_index = 2;
  p.expand_mode = 1;
  p.expand_impact = 0.5f;
  p.color_type = 1;
  p.film_type = 2;
  return p;
}

camera::ProfileInfo camera_record() {
  camera::ProfileInfo p;
  p.id = "arri-alexa-logc3";
  p.url = "https://profiles.example/files/arri.clut";
  p.file_size = 2048;
  p.revision = 1;
  p.caption = "ALEXA LogC3";
  p.author = "author";
  p.is_published = true;
  p.vendor_id = "arri";
  p.model_id = "alexa";
  p.format_id = "logc3";
  return p;
}

json references() {
  json j;
  j["camera_vendors"] = json::array({camera::Vendor{"arri", "ARRI", "ARRI", "Cameras"}});
  j["camera_models"] = json::array({camera::Model{"alexa", "ALEXA", "ALEXA", "", {"logc3"}, "arri"}});
  j["camera_formats"] = json::array({camera::Format{"logc3", 2, "arri", {"log", "raw"}, "LogC3", ""}});
  return j;
}

std::vector<State> states() {
  std::vector<State> list(3);
  list[1].film.profile.id = "kodak-vision3-250d";
  list[1].print_options.enabled = true;
  list[1].print_options.print_media.profile.id = "p1-fuji-3513";
  list[1].input.camera.profile.id = "arri-alexa-logc3";
  list[1].grain_options.enabled = true;
  list[2].input.space.id = "camera";
  list[2].halation_options.enabled = true;
  list[2].bloom_options.enabled = true;
  list[2].film_damage.enabled = true;
  return list;
}

void state_seeds() {
  int i = 0;
  for (const auto& state : states()) {
    std::ostringstream out;
    write_state_document(out, state);
    seed("state_file", "state" + std::to_string(i) + ".json", out.str());
    seed("state_file_resolved", "state" + std::to_string(i) + ".json", out.str());
    collect_keys(json::parse(out.str()), state_keys);
    ++i;
  }
  // Every older version the readers accept, each of which must read.
  for (const auto& versions : fuzz::older::documents) {
    const auto text = fuzz::older::Document(versions).text();
    std::istringstream in(text);
    State state;
    try {
      read_state_document(in, state);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("the hand-written state file ") + versions.name + " is refused: " + e.what());
    }
    seed("state_file", std::string(versions.name) + ".json", text);
    seed("state_file_resolved", std::string(versions.name) + ".json", text);
    collect_keys(json::parse(text), state_keys);
  }
  write_dict("state_file", state_keys);
  write_dict("state_file_resolved", state_keys);
}

void preference_seeds() {
  auto user = platform::User::create("fuzz-seeds", 0);
  if (!user) throw std::runtime_error("no container");
  const fs::path path = (*user)->get_preferences_path();
  if ((*user)->set_preference(json("https://profiles.example/api"), platform::rest_url_key)) {
    throw std::runtime_error("preference not stored");
  }
  seed("preferences", "url.msgpack", read_back(path));
  (void)(*user)->set_preference(json("token-0123456789"), platform::access_token_key);
  (void)(*user)->set_preference(json({{"width", 1920}, {"list", {1, 2.5, true, nullptr}}}), "layout");
  seed("preferences", "token.msgpack", read_back(path));
  std::string plain;
  json::to_msgpack(json{{platform::access_token_key, "clear"}, {"n", -3}}, plain);
  seed("preferences", "plain.msgpack", plain);
}

void record_seeds() {
  const json film = film_record();
  const json cam = camera_record();
  seed("profile_record_json", "film.json", film.dump());
  seed("profile_record_json", "camera.json", cam.dump());
  seed("profile_record_json", "list.json", json::array({film, cam}).dump(2));
  seed("profile_record_json", "references.json", references().dump());
  const auto film_data = platform::db::to_data(film_record());
  const auto camera_data = platform::db::to_data(camera_record());
  seed("profile_record_data", "film.msgpack", std::string(film_data.begin(), film_data.end()));
  seed("profile_record_data", "camera.msgpack", std::string(camera_data.begin(), camera_data.end()));
}

void xmp_seeds() {
  using namespace test::fixtures;
  using platform::LutFileKind;
  const std::string payload = base64(square_lut_png(2, LutVariant::identity, 8));
  const auto film = lut_packet(LutFileKind::film, full_properties(LutFileKind::film), {payload, payload});
  const auto camera = lut_packet(LutFileKind::camera, full_properties(LutFileKind::camera), {payload});
  seed("lut_profile_xmp", "film.mlut", film);
  seed("lut_profile_xmp", "camera.clut", camera);
  seed("lut_profile_xmp", "bare.mlut", lut_packet(LutFileKind::film, {{"nsid", "bare"}}, {payload}));

  // Cache entries as the reader writes them after a parse.
  const auto cache = fuzz::scratch_dir() / "cache";
  fs::create_directories(cache);
  int i = 0;
  for (const auto& [kind, packet] : {std::pair{LutFileKind::film, film}, std::pair{LutFileKind::camera, camera}}) {
    const std::string path = "/profiles/seed" + std::to_string(i++);
    auto parsed = kind == LutFileKind::film ? platform::parse_mlut_xmp(packet, path, cache.string(), true)
                                            : platform::parse_clut_xmp(packet, path, cache.string(), true);
    if (!parsed) throw std::runtime_error("fixture packet does not parse");
    platform::impl::store_cache_entry(*parsed);
    const auto meta = platform::impl::cache_entry_base(kind, path, cache.string()) + ".meta";
    seed("profile_cache_meta", kind == LutFileKind::film ? "film.meta" : "camera.meta", read_back(meta));
  }
}

void reply_seeds() {
  const json film = film_record();
  const json cam = camera_record();
  benchmark::Hardware hardware{"gpu-1", "Test GPU", true, {{"4k", {12, 3400}}, {"hd", {30, 900}}}};
  const json rpc = {{"jsonrpc", "2.0"}, {"id", 1}};
  auto with = [&](const char* member, json value) {
    json reply = rpc;
    reply[member] = std::move(value);
    return reply.dump();
  };
  seed("server_reply", "films.json", with("result", json::array({film, film})));
  seed("server_reply", "cameras.json", with("result", json::array({cam})));
  seed("server_reply", "references.json", with("result", references()));
  seed("server_reply", "error.json", with("error", {{"code", 604}, {"message", "Invalid data"}}));
  seed("server_reply", "null.json", with("result", nullptr));
  seed("server_reply", "hardware.json", with("result", json::array({benchmark::to_json(hardware)})));
  seed("server_reply", "resolution.json",
       with("result", {{"id", "uhd"}, {"name", "UHD"}, {"width", 3840}, {"height", 2160}}));

  // Each number member of the records and of the error, one value at a time, with every kind
  // of JSON value the range-checked reader tells apart: booleans, integers at and past the
  // ends of each type, fractions, floats past the float range.
  const char* const values[] = {"true", "false", "-1", "0", "3.5", "-0.5", "2147483647", "2147483648",
                                "-2147483649", "4294967295", "4294967296", "9223372036854775807",
                                "18446744073709551615", "-9223372036854775808", "-9223372036854775809",
                                "1e39", "-1e39", "1e300", "\"7\"", "null"};
  const char* const film_numbers[] = {"revision", "file_size", "updated_at", "download_count", "datetime",
                                      "ISO_index", "expand_mode", "expand_impact", "color_type", "film_type"};
  for (const auto* member : film_numbers) {
    for (std::size_t i = 0; i < std::size(values); ++i) {
      json record = film;
      record[member] = json::parse(values[i]);
      seed("server_reply", std::string("film_") + member + "_" + std::to_string(i) + ".json",
           with("result", json::array({record})));
    }
  }
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const auto value = json::parse(values[i]);
    const auto n = std::to_string(i);
    json record = film;
    record["exports"] = {{"count", value}, {"files", value}};
    seed("server_reply", "film_exports_" + n + ".json", with("result", json::array({record})));
    json camera_record = cam;
    camera_record["revision"] = value;
    camera_record["file_size"] = value;
    seed("server_reply", "camera_numbers_" + n + ".json", with("result", json::array({camera_record})));
    seed("server_reply", "error_code_" + n + ".json", with("error", {{"code", value}, {"message", "m"}}));
    seed("server_reply", "measurement_count_" + n + ".json",
         with("result", {{"id", "g"}, {"name", "G"}, {"measurement", {{"hd", {{"count", value}, {"duration", 1}}}}}}));
    seed("server_reply", "measurement_duration_" + n + ".json",
         with("result", {{"id", "g"}, {"name", "G"}, {"measurement", {{"hd", {{"count", 1}, {"duration", value}}}}}}));
    seed("server_reply", "resolution_" + n + ".json",
         with("result", {{"id", "r"}, {"name", "R"}, {"width", value}, {"height", value}}));
  }
  // Benchmark records with members missing, at each level.
  seed("server_reply", "measurement_without_count.json",
       with("result", json::array({{{"id", "g"}, {"name", "G"}, {"is_published", true},
                                    {"measurement", {{"hd", {{"duration", 5}}}, {"4k", json::object()}}}}})));
  seed("server_reply", "measurement_without_duration.json",
       with("result", {{"id", "g"}, {"name", "G"}, {"measurement", {{"hd", {{"count", 5}}}}}}));
  seed("server_reply", "measurement_not_an_object.json",
       with("result", {{"id", "g"}, {"name", "G"}, {"measurement", {{"hd", 5}}}}));
  seed("server_reply", "hardware_without_measurement.json", with("result", {{"id", "g"}, {"name", "G"}}));
  seed("server_reply", "measurement_list.json",
       with("result", {{"id", "g"}, {"name", "G"}, {"measurement", json::array({1, 2})}}));
  seed("server_reply", "resolution_without_size.json", with("result", {{"id", "r"}, {"name", "R"}, {"width", 1}}));
  seed("server_reply", "error_without_code.json", with("error", {{"message", "m"}}));
}

void bundle_seed(const std::string& name, const std::vector<fuzz::ZipEntry>& entries) {
  const auto bytes = fuzz::write_zip(entries);
  if (bytes.empty()) throw std::runtime_error("zip " + name);
  seed("profiles_bundle", name + ".zip", bytes);
}

// Bundles as the program meets them: the container's tree with its LUT folders and references,
// many entries, nested folders, large and empty files, names that leave the folder, links, and
// archives past the limits.
void bundle_seeds() {
  using namespace test::fixtures;
  using fuzz::ZipEntry;
  const auto packet = lut_packet(platform::LutFileKind::camera, {{"nsvendor", "arri"}}, {base64("png")});
  bundle_seed("cameras", {{"LUTs/", ""},
                          {"LUTs/camera/", ""},
                          {"LUTs/camera/arri.clut", packet},
                          {"LUTs/references.json", references().dump()},
                          {"readme.txt", "profiles"}});
  bundle_seed("single", {{"film.mlut", "lut"}});

  std::vector<ZipEntry> many = {{"LUTs/", ""}, {"LUTs/film/", ""}, {"LUTs/print/", ""}};
  for (int i = 0; i < 300; ++i) {
    const std::string kind = i % 3 == 0 ? "print" : "film";
    many.push_back({"LUTs/" + kind + "/" + std::to_string(i) + ".mlut", "profile " + std::to_string(i), i % 2 == 0});
  }
  bundle_seed("many_entries", many);

  std::vector<ZipEntry> nested;
  std::string folder;
  for (int depth = 0; depth < 24; ++depth) {
    folder += "d" + std::to_string(depth) + "/";
    nested.push_back({folder, ""});
    nested.push_back({folder + "f.mlut", std::string(static_cast<std::size_t>(depth), 'x'), depth % 2 == 0});
  }
  nested.push_back({"x/y/z/no_folder_entries.mlut", "file before its folders"});
  nested.push_back({"x/", ""});
  bundle_seed("nested_folders", nested);

  std::string noise(200000, '\0');
  std::uint32_t state = 1;
  for (auto& c : noise) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
  bundle_seed("large_and_empty", {{"LUTs/film/empty.mlut", ""},
                                  {"LUTs/film/large.mlut", noise},
                                  {"LUTs/film/zeros.mlut", std::string(65536, '\0'), true},
                                  {"LUTs/print/", ""},
                                  {"LUTs/print/empty.mlut", "", true}});
  bundle_seed("unsafe_names", {{"../escape.mlut", "x"},
                               {"/absolute.mlut", "x"},
                               {"LUTs\\film\\backslash.mlut", "x"},
                               {"LUTs/../../up.mlut", "x"},
                               {"C:/drive.mlut", "x"},
                               {"LUTs/link", "/etc/passwd", false, true},
                               {"LUTs/film/./dot.mlut", "x"}});
  // Past the limits: an entry that expands more than a hundred times, and one past the total.
  bundle_seed("ratio", {{"LUTs/film/bomb.mlut", std::string(1 << 20, '\0'), true}});
}

void preset_seeds(const fs::path& presets) {
  for (const auto& entry : fs::recursive_directory_iterator(presets)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      seed("tool_presets", entry.path().parent_path().filename().string() + "_" + entry.path().filename().string(),
           read_back(entry.path()));
      collect_keys(json::parse(read_back(entry.path())), preset_keys);
    }
  }
  write_dict("tool_presets", preset_keys);
}

void settings_seeds() {
  network::DeploymentSettings settings{"https://profiles.example/api", "3mJr7AoUXx2Wqd", "studio"};
  if (network::write_deployment_settings(settings)) throw std::runtime_error("settings not written");
  seed("deployment_settings", "protected.json", read_back(network::deployment_settings_path()));
  seed("deployment_settings", "clear.json",
       json{{"api_url", "https://profiles.example/api"}, {"client_key", "3mJr7AoUXx2Wqd"}, {"client_name", "x"}}.dump());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_seeds <corpus folder> <dictionary folder> <tool preset folder>\n");
    return 2;
  }
  try {
    fuzz::set_up_environment();
    corpus = argv[1];
    dicts = argv[2];
    state_seeds();
    preference_seeds();
    record_seeds();
    xmp_seeds();
    reply_seeds();
    bundle_seeds();
    preset_seeds(argv[3]);
    settings_seeds();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
