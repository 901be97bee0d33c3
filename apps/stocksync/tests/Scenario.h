/*
 * Sets up everything a fetch run needs on one machine: a temporary root, environment variables
 * that point into it, deployment settings with the server's address, served profile files, and the
 * server's answers. The constructor does this in a fixed order, since the settings need the
 * redirected environment and the lists need the sizes of files already written. A test may then
 * call serve again to change the download route or delay, and use the path helpers to compare
 * downloaded files with served ones. The destructor clears the variables and deletes the root.
 */
#pragma once
// A profile server on loopback with film, print and camera profiles, and a user environment of
// fresh folders whose deployment settings point at it. Used by the tests and by the
// screenshot driver; no GoogleTest inside.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lumidrex/core/Hash.h"
#include "lumidrex/testing/ProfileFixtures.h"
#include "lumidrex/testing/ProfileServer.h"
#include "lumidrex/testing/Support.h"
#include "lumidrex/updater/Settings.h"
#include "lumidrex/updater/ed25519/Keys.h"

namespace lumidrex::test {

namespace fixtures = test::fixtures;

// Container the scenarios open.
inline constexpr const char* kContainer = "container";

// The environment variables belong to the whole process, so only one scenario may live at a time:
// a second one would redirect the first, and its destructor would unset the variables for both.
class Scenario {
 public:
  Scenario() : root_(make_temp_dir("stocksync")) {
    ::setenv("LUMIDREX_USER_LOCAL", (root_ / "local").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    // The folder must exist before TMPDIR names it, since users of TMPDIR expect a usable
    // directory. The root itself was made earlier, under the previous setting.
    std::filesystem::create_directories(root_ / "tmp");
    ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    const auto key = ed25519::keys::Pair::from_secret_phrase("client program key")->private_key.encode();
    (void)network::write_deployment_settings({server.url(), key, "Lumidrex Film Ofx"});
    const auto png = fixtures::base64(fixtures::square_lut_png(2, fixtures::LutVariant::identity));
    // The print profile p1 is packed as a film file too; only the list that names it makes it a
    // print.
    for (const auto& id : {"f1", "f2", "p1"}) {
      write_served(
          std::string(id) + ".mlut",
          fixtures::lut_packet(platform::LutFileKind::film,
                               {{"nsid", id}, {"nscaption", caption(id)}, {"nsisVideoEnabled", "True"}}, {png, png}));
    }
    write_served(
        "cam-a.clut",
        fixtures::lut_packet(
            platform::LutFileKind::camera,
            {{"nsid", "cam-a"}, {"nsvendor", "v"}, {"nsmodel", "m"}, {"nsformat", "log"}, {"nsisVideoEnabled", "True"}},
            {png}));
    // Comes last because serve reads the sizes of f1.mlut and cam-a.clut, and file_size throws
    // when a file is absent.
    serve();
  }
  ~Scenario() {
    ::unsetenv("LUMIDREX_USER_LOCAL");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("TMPDIR");
    // With an error code remove_all reports failure there instead of throwing, which would end the
    // program from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  // Used for both the packets and the lists, so a film's caption is the same in either: f1 gives
  // "Caption f1".
  static std::string caption(const std::string& id) { return "Caption " + id; }

  // The lists name f1 and f2 (films), p1 (print, announced as 0 bytes) and cam-a (camera), each
  // downloaded from route ("files" or "slow"). f2 announces no size (0 bytes), so the films'
  // download sends more bytes than their announced total.
  void serve(const std::string& route = "files", double slow_seconds = 2) {
    // Builds entries for films and prints alike. With route "slow" and id "f2" the path is
    // /slow/f2.mlut.
    const auto film = [&](const std::string& id, std::uint64_t size) {
      return nlohmann::json{{"id", id},
                            {"author", "a"},
                            {"caption", caption(id)},
                            {"maintainer", "m"},
                            {"revision", 1},
                            {"url", server.url("/" + route + "/" + id + ".mlut")},
                            {"file_size", size},
                            {"datetime", 1700000000},
                            {"is_published", true},
                            {"is_video_enabled", true}};
    };
    const nlohmann::json camera = {{"id", "cam-a"},
                                   {"caption", caption("cam-a")},
                                   {"url", server.url("/" + route + "/cam-a.clut")},
                                   {"revision", 2},
                                   {"file_size", served_size("cam-a.clut")},
                                   {"is_published", true},
                                   {"vendor_id", "v"},
                                   {"model_id", "m"},
                                   {"format_id", "log"},
                                   {"is_video_enabled", true}};
    // Replaces only the results and the delay; other keys a test has put in config are kept and
    // sent again.
    config["results"] = {
        {"get-film-profile-list", {film("f1", served_size("f1.mlut")), film("f2", 0)}},
        {"get-print-profile-list", {film("p1", 0)}},
        {"get-camera-profile-list", {camera}},
        {"get-camera-references", references()}};
    config["slow_seconds"] = slow_seconds;
    server.set_config(config);
  }

  static nlohmann::json references() {
    // The ids tie the tables together: format log and model m both name vendor v, and the camera
    // entry in serve uses the same three. Changing one here means changing it there and in the
    // cam-a packet.
    return {{"camera_vendors", {{{"id", "v"}, {"name", "Vendor"}}}},
            {"camera_models", {{{"id", "m"}, {"name", "Model"}, {"vendor_id", "v"}, {"formats", {"log"}}}}},
            {"camera_formats", {{{"id", "log"}, {"vendor_id", "v"}}}}};
  }

  std::filesystem::path container() const { return root_ / "local" / "lumidrex" / kContainer; }
  // Absolute profile file of an id in the container: LUTs/<kind>/<FNV-1a of id>.<ext>.
  std::filesystem::path profile_file(const std::string& kind, const std::string& id) const {
    // The hash is written in decimal, and only "camera" selects .clut; any other kind gets .mlut.
    return container() / "LUTs" / kind / (std::to_string(fnv1a64(id)) + (kind == "camera" ? ".clut" : ".mlut"));
  }
  std::filesystem::path served(const std::string& name) const { return server.files_dir() / name; }
  std::uint64_t served_size(const std::string& name) const { return std::filesystem::file_size(served(name)); }
  const std::filesystem::path& root() const { return root_; }

  ProfileServer server;
  nlohmann::json config = nlohmann::json::object();

 private:
  void write_served(const std::string& name, const std::string& data) {
    // The temporary stream closes at the end of the statement, so the data is flushed before
    // anyone asks for the file's size.
    std::ofstream(served(name), std::ios::binary) << data;
  }

  std::filesystem::path root_;
};

}  // namespace lumidrex::test
