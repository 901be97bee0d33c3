// CubeForge as a process: the program's code with its modal windows answered by the test
// build (cubeforge_scripted), on a real user container with profile databases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "lumidrex/testing/ContainerFixture.h"
#include "ExportFixture.h"
#include "lumidrex/film/StreamInputPlugin.h"
#include "lumidrex/state/State.h"

namespace lumidrex::cubeforge {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr char kHint[] =
    "To generate a LUT,  please select the color space of the timeline or the Camera Profile in the Input "
    "section,  and check if a Film Profile is selected";
constexpr int kClose = 0x00200000;  // QMessageBox::Close

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PoCL's own compiler cache as the rest of the run has it (CubeForge runs here with a HOME of
// their own): only the container's binary cache starts empty.
std::string pocl_cache_home() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME")) return cache;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/.cache";
}

struct Outcome {
  int code = -1;
  std::vector<json> alerts;
  std::vector<json> dialogs;
  std::vector<json> records;  // every line, in order
  std::string log;
};

// The record in short: "save", "alert", and the progress window's "shown", "hidden" and
// "painted <export text up to its …>", each followed by which chosen files existed then
// ("10": the first did, the second not). Texts other than the export's are left out: when the
// first paint comes depends on the windowing system.
std::vector<std::string> sequence(const std::vector<json>& records) {
  std::vector<std::string> out;
  for (const json& r : records) {
    if (r["kind"] != "progress") {
      out.push_back(r["kind"]);
      continue;
    }
    std::string line = r["event"];
    if (line == "painted") {
      const std::string text = r["text"];
      if (!text.starts_with("Exporting ")) continue;
      line += " " + text.substr(0, text.find("…") + std::string("…").size());
    }
    std::string exported;
    for (const auto& e : r["exported"]) exported += e.get<bool>() ? '1' : '0';
    out.push_back(exported.empty() ? line : line + " " + exported);
  }
  return out;
}

class CubeForgeTest : public test::ContainerTest {
 protected:
  void SetUp() override {
    test::ContainerTest::SetUp();
    ASSERT_TRUE(user);
    // The OpenCL binaries of the whole test run serve the container too.
    fs::create_directory_symlink(test::shared_opencl_cache(),
                                 fs::path(user->get_container_dir()) / "opencl_cache");
    home = root / "home";
    fs::create_directories(home / "Desktop");
    installation = root / "EmulsionFx.ofx.bundle";
    fs::create_directories(installation);
    out = root / "out";
    fs::create_directories(out);
  }

  // The plug-in's command line for a state file.
  std::vector<std::string> plugin_args(const fs::path& state) const {
    return {"-c", "statefile-test", "--title", "Lumidrex CubeForge", "--gpu-lib-path", "", "--installation-path",
            installation.string(), "--profile-state-file", state.string(), "--scale-mode-off"};
  }

  fs::path state_file(const State& look, const std::string& name = "look.lxpreset") const {
    std::ostringstream text;
    EXPECT_FALSE(look.save_state(text, *user));
    const fs::path path = root / name;
    std::ofstream(path, std::ios::binary) << text.str();
    return path;
  }

  // Runs CubeForge; save holds the paths chosen in the dialog, null to cancel it.
  Outcome run(const std::vector<std::string>& args, const json& save = nullptr, json script_entries = json::object(),
              std::vector<std::string> env = {}) {
    const fs::path record = root / "record.jsonl", log = root / "log.txt", script = root / "script.json";
    fs::remove(record);
    fs::remove(log);
    script_entries["record"] = record.string();
    script_entries["save"] = save;
    std::ofstream(script) << script_entries.dump();
    std::vector<std::string> argv{CUBEFORGE_SCRIPTED};
    argv.insert(argv.end(), args.begin(), args.end());
    env.insert(env.end(), {"CUBEFORGE_SCRIPT=" + script.string(), "HOME=" + home.string(),
                           "LUMIDREX_LOGFILE=" + log.string()});
    const pid_t pid = test::spawn(argv, env);
    Outcome result;
    result.code = test::wait_exit_within(pid, std::chrono::minutes(5));
    std::ifstream lines(record);
    for (std::string line; std::getline(lines, line);) {
      const json entry = json::parse(line);
      result.records.push_back(entry);
      if (entry["kind"] == "alert") result.alerts.push_back(entry);
      if (entry["kind"] == "save") result.dialogs.push_back(entry);
    }
    result.log = read_text(log);
    return result;
  }

  // A look on film-a ("Color Negative 200") in Rec.709, with the print medium print-a.
  State film_look() {
    add_film(*user, "film-a", true, "Color Negative 200");
    State look;
    look.film.profile.id = "film-a";
    look.print_options.print_media.profile.id = "print-a";
    return look;
  }

  std::vector<fs::path> written() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(out)) files.push_back(entry.path());
    return files;
  }

  fs::path home, installation, out;
};

TEST_F(CubeForgeTest, MissingOptionsAndStateFileGiveTheirBoxes) {
  const fs::path state = state_file(State());
  const std::string inst = installation.string();
  const std::string missing = (root / "no such" / "state.lxpreset").string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "Profile state file is not defined"},
      {{"--installation-path", inst}, "Profile state file is not defined"},
      {{"-p", "/gpu", "--scale-mode-off"}, "Profile state file is not defined"},
      {{"-s", state.string()}, "Installation path is not defined"},
      {{"-s", missing, "-i", inst}, "Profile state file " + missing + " has not found"},
  };
  for (const auto& c : cases) {
    auto args = c.args;
    args.insert(args.end(), {"-c", "never-opened"});
    const Outcome r = run(args);
    EXPECT_EQ(r.code, 255) << c.message;
    ASSERT_EQ(r.alerts.size(), 1u) << c.message;
    EXPECT_EQ(r.alerts[0]["text"], "Lumidrex CubeForge error");
    EXPECT_EQ(r.alerts[0]["informative"], c.message);
    EXPECT_EQ(r.alerts[0]["buttons"], kClose);
    EXPECT_TRUE(r.dialogs.empty());
    EXPECT_FALSE(fs::exists(root / "local" / "lumidrex" / "never-opened")) << "the container was opened";
  }
  // A container id that would name a folder outside the containers is refused.
  const Outcome refused = run({"-s", state.string(), "-i", inst, "-c", "../outside"});
  EXPECT_EQ(refused.code, 255);
  ASSERT_EQ(refused.alerts.size(), 1u);
  EXPECT_NE(refused.alerts[0]["informative"].get<std::string>().find("../outside"), std::string::npos)
      << refused.alerts[0];
  EXPECT_FALSE(fs::exists(root / "local" / "outside"));
  EXPECT_TRUE(refused.dialogs.empty());
}

TEST_F(CubeForgeTest, LooksThatCannotBeExportedShowTheHint) {
  // A film that is not in the database, camera input without its profile.
  State no_film;
  no_film.film.profile.id = "film-unknown";
  State camera = film_look();
  camera.input.space.type = QVRT_Camera;
  camera.input.space.id = "camera";
  camera.input.space.name = "Choose Camera";
  camera.input.camera.profile.id = "camera-unknown";
  for (const fs::path& state : {state_file(no_film, "no-film.lxpreset"), state_file(camera, "camera.lxpreset")}) {
    const Outcome r = run(plugin_args(state), json::array({(out / "x.cube").string()}));
    EXPECT_EQ(r.code, 255) << state;
    ASSERT_EQ(r.alerts.size(), 1u) << state;
    EXPECT_EQ(r.alerts[0]["informative"], kHint);
    EXPECT_NE(r.log.find("ERROR : CubeForge error: "), std::string::npos) << r.log;
    EXPECT_TRUE(r.dialogs.empty());
  }
  EXPECT_TRUE(written().empty());
}

TEST_F(CubeForgeTest, ProposesTheDefaultNameAndCancelWritesNothing) {
  State look = film_look();  // print-a is not in the print database: the print caption is "-"
  add_camera(*user, "cam-a", true, "Cam A Log");
  add_film(*user, "film-b", true, "Print Film 2");
  State camera;
  camera.film.profile.id = "film-b";
  camera.input.space.type = QVRT_Camera;
  camera.input.space.id = "camera";
  camera.input.camera.profile.id = "cam-a";
  camera.export_options.options.resolution = 0;
  struct Case {
    State look;
    std::string name;
  };
  std::vector<Case> cases;
  cases.push_back({look, "Lumidrex-Rec.709-Color_Negative_200-33.cube"});
  look.export_options.options.resolution = 0;
  cases.push_back({look, "Lumidrex-Rec.709-Color_Negative_200-17.cube"});
  cases.push_back({camera, "Lumidrex-Cam_A_Log-Print_Film_2-17.cube"});
  for (const auto& c : cases) {
    auto args = plugin_args(state_file(c.look));
    args.insert(args.end(), {"--unknown", "stray"});
    const Outcome r = run(args);
    EXPECT_EQ(r.code, 0) << c.name;
    EXPECT_TRUE(r.alerts.empty()) << c.name;
    ASSERT_EQ(r.dialogs.size(), 1u);
    const json expected = {{"kind", "save"},         {"caption", "Lumidrex CubeForge"},
                           {"directory", (home / "Desktop").string()},
                           {"file", c.name},         {"label", "LUT File"},
                           {"filter", "*.cube"},     {"accept_save", true}};
    EXPECT_EQ(r.dialogs[0], expected);
  }
  EXPECT_TRUE(written().empty());
}

// CubeForge offers every input space: a look in ACEScct, DVR or Cineon keeps its input (and
// would otherwise export as Rec.709). The "/" of a space name does not reach the file name.
TEST_F(CubeForgeTest, LooksInTheExtendedInputSpacesKeepTheirInput) {
  State look = film_look();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"aces_cct_ap1", "Lumidrex-ACEScct_(AP1)-Color_Negative_200-33.cube"},
      {"dvr_wg_rec709", "Lumidrex-DVR_WG_Rec709-Color_Negative_200-33.cube"},
      {"dvr_wg_intermediate", "Lumidrex-DVR_WG_Intermediate-Color_Negative_200-33.cube"},
      {"cineon_log", "Lumidrex-Cineon_Film_Log-Color_Negative_200-33.cube"},
  };
  for (const auto& [id, name] : cases) {
    look.input.space.id = id;
    const Outcome r = run(plugin_args(state_file(look)));
    EXPECT_EQ(r.code, 0) << id;
    EXPECT_TRUE(r.alerts.empty()) << id;
    ASSERT_EQ(r.dialogs.size(), 1u) << id;
    EXPECT_EQ(r.dialogs[0]["file"], name);
  }
}

// A state file that cannot be read says why, in place of the hint about profiles: text that is
// not JSON, a folder, a LUT size index outside 0 (17), 1 (33) and 2 (65), a key part-way through
// that holds the wrong type (named with the type it must hold). Nothing is exported.
TEST_F(CubeForgeTest, StateFilesThatCannotBeReadSayWhy) {
  const fs::path not_json = root / "bad.lxpreset", folder = root / "folder.lxpreset";
  std::ofstream(not_json) << "{\"state\": [";
  fs::create_directory(folder);
  State look = film_look();
  look.export_options.options.resolution = 3;
  const fs::path size_3 = state_file(look, "size-3.lxpreset");
  look.export_options.options.resolution = -1;
  const fs::path size_minus_1 = state_file(look, "size-minus-1.lxpreset");
  const fs::path bad_key = state_file(film_look(), "bad-key.lxpreset");
  {
    json j = json::parse(read_text(bad_key));
    j["state"]["bloom_options"]["mask_view"]["level"] = "high";
    std::ofstream(bad_key, std::ios::binary) << j.dump(4);
  }
  const auto cannot_read = [](const fs::path& path, const std::string& why) {
    return "Profile state file " + path.string() + " cannot be read: Lumidrex error: " + why;
  };
  const std::pair<fs::path, std::string> cases[] = {
      {not_json, cannot_read(not_json, "The state file is not JSON: Invalid value. (at byte 11)")},
      {folder, "Profile state file " + folder.string() + " is a directory"},
      {size_3, cannot_read(size_3, "The state file's \"options.resolution\" is 3, which is none of its values")},
      {size_minus_1,
       cannot_read(size_minus_1, "The state file's \"options.resolution\" is -1, which is none of its values")},
      {bad_key, cannot_read(bad_key, "The state file's \"state.bloom_options.mask_view.level\" must be a number")},
  };
  for (const auto& [state, message] : cases) {
    const Outcome r = run(plugin_args(state), json::array({(out / "x.cube").string()}));
    EXPECT_EQ(r.code, 255) << state;
    ASSERT_EQ(r.alerts.size(), 1u) << state;
    EXPECT_EQ(r.alerts[0]["informative"], message);
    EXPECT_TRUE(r.dialogs.empty());
  }
  EXPECT_TRUE(written().empty());
}

// A look whose output opacity is NaN or 1e30 loads at the default opacity or the range's end,
// both 100: its LUT holds the colours of the plain look, and no NaN.
TEST_F(CubeForgeTest, AnOpacityOutsideItsRangeExportsThePlainLook) {
  configure_export_process();
  set_opencl_cache_dir(test::shared_opencl_cache().string());
  State look = film_look();
  look.export_options.options.resolution = 0;
  std::ostringstream saved;
  ASSERT_FALSE(look.save_state(saved, *user));
  const auto spaces = std::make_shared<processor::video::StreamInputPlugin>();
  // The data lines of the LUT of a state file's text.
  const auto lut = [&](const std::string& text, const std::string& name) {
    State loaded;
    std::istringstream in(text);
    const Error error = loaded.load_state(in, *user, spaces);
    EXPECT_FALSE(error) << error.message();
    LutFile file;
    file.path = out / name;
    const LutResult result = export_lut_file(file, loaded);
    EXPECT_TRUE(result) << result.error.message();
    std::istringstream cube(read_text(file.path));
    std::string data;
    for (std::string line; std::getline(cube, line);)
      if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-' || line[0] == 'n'))
        data += line + "\n";
    return data;
  };
  const std::string plain = lut(saved.str(), "plain.cube");
  ASSERT_EQ(std::count(plain.begin(), plain.end(), '\n'), 17 * 17 * 17);
  for (const std::string number : {"NaN", "1e30"}) {
    auto document = nlohmann::ordered_json::parse(saved.str());
    document["state"]["output"]["opacity"]["value"] = "@";
    std::string text = document.dump(4);
    text.replace(text.find("\"@\""), 3, number);
    const std::string data = lut(text, number + ".cube");
    EXPECT_EQ(data.find("nan"), std::string::npos) << number;
    EXPECT_EQ(data, plain) << number;
  }
}

// In a terminal without a display: the usage on standard output, exit 0, no window needed.
TEST(CubeForgeHelp, PrintsTheUsageWithoutADisplay) {
  const std::string program = (fs::path(EMULSIONFX_BUNDLE) / "Contents" / "apps" / "CubeForge").string();
  for (const char* option : {"--help", "-h"}) {
    int code = -1;
    const std::string out = test::run_capture(
        {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", program, option}, {}, &code);
    EXPECT_EQ(code, 0) << option;
    EXPECT_TRUE(out.starts_with("Usage: CubeForge -s <state file> -i <installation folder> [options]\n")) << out;
    for (const char* named : {"--profile-state-file", "--installation-path", "--container", "--title", "--help"})
      EXPECT_NE(out.find(named), std::string::npos) << named;
  }
}

// CubeForge makes the container's OpenCL cache folder, as the plug-in does on load, so the
// program built for one export serves the next: after an export it holds the binary.
TEST_F(CubeForgeTest, AnExportLeavesTheProgramBinaryInTheContainersCache) {
  const fs::path cache = fs::path(user->get_container_dir()) / "opencl_cache";
  ASSERT_TRUE(fs::remove(cache));  // the fixture's link to the shared cache
  State look = film_look();
  look.export_options.options.resolution = 0;
  const Outcome r = run(plugin_args(state_file(look)), json::array({(out / "look.cube").string()}), json::object(),
                        {"XDG_CACHE_HOME=" + pocl_cache_home()});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.alerts.empty()) << r.alerts[0];
  ASSERT_TRUE(fs::is_directory(cache));
  EXPECT_FALSE(fs::is_symlink(cache));
  // A stored binary ends in the cache's trailer (32 bytes beginning with "LDXCLB01").
  int binaries = 0;
  for (const auto& entry : fs::directory_iterator(cache)) {
    const std::string data = read_text(entry.path());
    binaries += data.size() > 32 && data.compare(data.size() - 32, 8, "LDXCLB01") == 0;
  }
  EXPECT_GE(binaries, 1);
}

TEST_F(CubeForgeTest, WritesEveryChosenPathAndReportsOneThatFails) {
  State look = film_look();
  add_print(*user, "print-a", "Print \"Film\" 2");
  look.export_options.options.resolution = 0;
  const fs::path first = out / "first.cube", unwritable = out / "missing" / "x.cube", last = out / "last.cube";
  const Outcome r = run(plugin_args(state_file(look)), json::array({first.string(), unwritable.string(), last.string()}));
  EXPECT_EQ(r.code, 255);
  ASSERT_EQ(r.alerts.size(), 1u);
  // The chosen file and the reason, not the writer's temporary file.
  const std::string message = "Lumidrex error: Cannot write " + unwritable.string() + ": No such file or directory";
  EXPECT_EQ(r.alerts[0]["informative"], message);
  EXPECT_NE(r.log.find("ERROR : CubeForge error: " + message), std::string::npos) << r.log;
  for (const fs::path& path : {first, last}) {
    const auto cube = test::read_cube(path);
    EXPECT_EQ(cube["size"], 17);
    EXPECT_EQ(cube["title"], "Rec.709, Color Negative 200: x17");
    const std::vector<std::string> comments(cube["comments"].begin() + 3, cube["comments"].begin() + 9);
    EXPECT_EQ(comments, (std::vector<std::string>{"# Bundle ID: statefile-test", "# Input: Rec.709",
                                                  "# Film Profile: Color Negative 200",
                                                  "# Print Media Profile: Print 'Film' 2",
                                                  "# Rec.709 input transform: enabled", "#"}));
  }
  EXPECT_EQ(written().size(), 2u);
}

// A window says that the export is under way from the program's start to its result: shown
// before the save dialog, its export text painted while that export has not yet written its file
// (the event loop turns while the export runs), hidden before an error box and at the end.
TEST_F(CubeForgeTest, AProgressWindowShowsTheExportUnderWayUntilTheResult) {
  State look = film_look();
  look.export_options.options.resolution = 0;
  const fs::path state = state_file(look);
  const fs::path a = out / "a.cube", b = out / "b.cube", unwritable = out / "missing" / "x.cube";
  struct Case {
    std::vector<std::string> args;
    json save;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {plugin_args(state),
       json::array({a.string(), b.string()}),
       {"shown 00", "save", "painted Exporting a.cube (1 of 2)… 00", "painted Exporting b.cube (2 of 2)… 10",
        "hidden 11"}},
      {plugin_args(state),
       json::array({unwritable.string(), b.string()}),
       {"shown 00", "save", "painted Exporting x.cube (1 of 2)… 00", "hidden 00", "alert", "shown 00",
        "painted Exporting b.cube (2 of 2)… 00", "hidden 01"}},
      {{"-s", (root / "missing.lxpreset").string(), "-i", installation.string()},
       nullptr,
       {"shown", "hidden", "alert"}},
  };
  for (const auto& c : cases) {
    for (const auto& file : written()) fs::remove(file);
    const Outcome r = run(c.args, c.save);
    EXPECT_EQ(sequence(r.records), c.expected) << testing::PrintToString(c.args);
  }
}

// Without an OpenCL driver the export says so and names one to install, in place of the hint
// about the look's settings.
TEST_F(CubeForgeTest, WithoutAnOpenCLDeviceTheBoxNamesADriver) {
  const fs::path no_drivers = root / "no-opencl-drivers";
  fs::create_directories(no_drivers);
  const std::string message =
      "No OpenCL device was found. Install an OpenCL driver (on Debian: pocl-opencl-icd, or your GPU vendor's "
      "driver) and restart the host.";
  const Outcome r = run(plugin_args(state_file(film_look())), json::array({(out / "look.cube").string()}),
                        json::object(), {"OCL_ICD_VENDORS=" + no_drivers.string()});
  EXPECT_EQ(r.code, 255);
  ASSERT_EQ(r.alerts.size(), 1u);
  EXPECT_EQ(r.alerts[0]["informative"], message);
  EXPECT_NE(r.log.find("ERROR : CubeForge error: " + message), std::string::npos) << r.log;
  EXPECT_TRUE(written().empty());
}

// The plug-in starts CubeForge from its bundle.
TEST(CubeForgeBundle, TheBundleCarriesTheProgram) {
  const fs::path program = fs::path(EMULSIONFX_BUNDLE) / "Contents" / "apps" / "CubeForge";
  ASSERT_TRUE(fs::is_regular_file(program)) << program;
  EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
}

// Not part of the test run: scripts/ui_screenshots.sh runs it on a virtual X server to
// photograph the save dialog, the progress window and an error box into the folder
// $CUBEFORGE_SCREENSHOTS.
TEST_F(CubeForgeTest, DISABLED_Screenshots) {
  const char* folder = std::getenv("CUBEFORGE_SCREENSHOTS");
  ASSERT_NE(folder, nullptr);
  const Outcome r = run(plugin_args(state_file(film_look())), json::array({(out / "missing" / "look.cube").string()}),
                    {{"screenshots", folder}});
  EXPECT_EQ(r.code, 255);
  EXPECT_EQ(r.dialogs.size(), 1u);
  EXPECT_EQ(r.alerts.size(), 1u);
  EXPECT_TRUE(fs::exists(fs::path(folder) / "cubeforge-2-progress.png")) << testing::PrintToString(sequence(r.records));
}

}  // namespace
}  // namespace lumidrex::cubeforge
