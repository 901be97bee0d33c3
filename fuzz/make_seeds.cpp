// make_seeds <corpus folder> <dictionary folder> <tool preset folder>: writes the seed inputs
// of every fuzz target, one folder per target, with the system's own writers, and the
// dictionaries of the state and preset files (every key those writers use). The tool preset
// files the build ships are copied as they are.
#include <zip.h>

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
#include "ProfileFileCache.h"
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
}

void add_entry(zip_t* archive, const std::string& name, const std::string& bytes) {
  // The archive frees the buffer with free().
  auto* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
  std::copy(bytes.begin(), bytes.end(), copy);
  zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
  if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
    throw std::runtime_error("zip entry " + name);
  }
}

void bundle_seed(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
  const auto path = fuzz::scratch_dir() / (name + ".zip");
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip " + name);
  for (const auto& [entry, bytes] : entries) {
    if (entry.back() == '/') {
      zip_dir_add(archive, entry.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      add_entry(archive, entry, bytes);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip close " + name);
  seed("profiles_bundle", name + ".zip", read_back(path));
}

void bundle_seeds() {
  using namespace test::fixtures;
  const auto packet = lut_packet(platform::LutFileKind::camera, {{"nsvendor", "arri"}}, {base64("png")});
  bundle_seed("cameras", {{"camera/", ""},
                          {"camera/arri.clut", packet},
                          {"camera/references.json", references().dump()},
                          {"readme.txt", "profiles"}});
  bundle_seed("single", {{"film.mlut", "lut"}});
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
