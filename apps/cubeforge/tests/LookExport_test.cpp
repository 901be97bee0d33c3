#include "lumidrex/cubeforge/LookExport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "ExportFixture.h"
#include "lumidrex/state/State.h"

namespace lumidrex::cubeforge {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every tool switch that the export touches or must leave alone, switched on.
State busy_look() {
  State look;
  look.input.enabled = false;
  look.input.camera.enabled = true;
  look.grain_options.enabled = true;
  look.bloom_options.enabled = true;
  look.halation_options.enabled = true;
  look.vignette_options.enabled = true;
  look.film_damage.enabled = true;
  look.expand.auto_enabled = true;
  look.film_breath.enabled = true;
  look.gate_weave.enabled = true;
  look.overscan.enabled = true;
  look.output.false_colors.enabled = true;
  look.output.clipping_colors.enabled = true;
  look.film_compression.enabled = false;
  look.film.compression_enabled = false;
  look.input.developer.enabled = true;
  return look;
}

TEST(ExportOptions, DefaultChoicesLeaveOutTheSpatialToolsAndKeepTheRest) {
  State look = busy_look();
  apply_export_options(look);
  EXPECT_TRUE(look.input.enabled);
  EXPECT_TRUE(look.input.camera.enabled);  // enabled.camera_profile defaults to true
  for (const bool off : {look.grain_options.enabled, look.bloom_options.enabled, look.halation_options.enabled,
                         look.vignette_options.enabled, look.film_damage.enabled, look.expand.auto_enabled,
                         look.film_breath.enabled, look.gate_weave.enabled, look.overscan.enabled,
                         look.output.false_colors.enabled})
    EXPECT_FALSE(off);
  // Not export choices: film compression, the developer and clipping colours stay as they were.
  EXPECT_FALSE(look.film_compression.enabled);
  EXPECT_FALSE(look.film.compression_enabled);
  EXPECT_TRUE(look.input.developer.enabled);
  EXPECT_TRUE(look.output.clipping_colors.enabled);
}

TEST(ExportOptions, EachChoiceSwitchesItsOwnTool) {
  using Choice = bool states::Export::Enabled::*;
  struct Case {
    Choice choice;
    bool (*tool)(const State&);
  };
  const std::vector<Case> cases = {
      {&states::Export::Enabled::grain, [](const State& s) { return s.grain_options.enabled; }},
      {&states::Export::Enabled::bloom, [](const State& s) { return s.bloom_options.enabled; }},
      {&states::Export::Enabled::halation, [](const State& s) { return s.halation_options.enabled; }},
      {&states::Export::Enabled::vignette, [](const State& s) { return s.vignette_options.enabled; }},
      {&states::Export::Enabled::film_damage, [](const State& s) { return s.film_damage.enabled; }},
      {&states::Export::Enabled::auto_expand, [](const State& s) { return s.expand.auto_enabled; }},
      {&states::Export::Enabled::film_breath, [](const State& s) { return s.film_breath.enabled; }},
      {&states::Export::Enabled::gate_weave, [](const State& s) { return s.gate_weave.enabled; }},
      {&states::Export::Enabled::overscan, [](const State& s) { return s.overscan.enabled; }},
      {&states::Export::Enabled::camera_profile, [](const State& s) { return s.input.camera.enabled; }},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    State on = busy_look(), off = busy_look();
    on.export_options.enabled.*cases[i].choice = true;
    off.export_options.enabled.*cases[i].choice = false;
    apply_export_options(on);
    apply_export_options(off);
    EXPECT_TRUE(cases[i].tool(on));
    EXPECT_FALSE(cases[i].tool(off));
    // The other tools follow their own choices only.
    for (std::size_t j = 0; j < cases.size(); ++j)
      if (j != i) EXPECT_EQ(cases[j].tool(on), cases[j].tool(off)) << j;
  }
}

class LookExportTest : public test::ExportTest {
 protected:
  LutFile file(const std::string& name) const {
    LutFile f;
    f.path = dir / name;
    f.captions = {"Rec.709", "Print \"Film\" 2", "-"};
    f.container_id = "com.example.export";
    return f;
  }
};

// A look that is switched off exports the identity at every size, with its title and
// comment; cube_reference.py reads every entry, OpenColorIO and FFmpeg read the file.
TEST_F(LookExportTest, DisabledLookExportsTheIdentityAtEachSize) {
  State look = busy_look();
  look.enabled = false;
  look.export_options.enabled.camera_profile = false;
  for (const int index : {0, 1, 2}) {
    const int points = index == 0 ? 17 : index == 1 ? 33 : 65;
    SCOPED_TRACE(points);
    look.export_options.options.resolution = index;
    const auto f = file("look-" + std::to_string(points) + ".cube");
    const LutResult result = export_lut_file(f, look);
    ASSERT_TRUE(result) << result.error.message();
    const auto cube = test::read_cube(f.path);
    EXPECT_EQ(cube["size"], points);
    EXPECT_EQ(cube["entries"], points * points * points);
    EXPECT_LT(cube["identity_error"].get<double>(), 1e-6);
    EXPECT_EQ(cube["title"], "Rec.709, Print 'Film' 2: x" + std::to_string(points));
    EXPECT_EQ(cube["domain_min"], nlohmann::json({0.0, 0.0, 0.0}));
    EXPECT_EQ(cube["domain_max"], nlohmann::json({1.0, 1.0, 1.0}));
    const auto& comments = cube["comments"];
    ASSERT_GE(comments.size(), 10u);
    EXPECT_EQ(comments[0], "# Lumidrex Core Generator v.1");
    EXPECT_EQ(comments[1], "#");
    EXPECT_EQ(comments[2].get<std::string>().rfind("# Lut generated: 20", 0), 0u);
    const std::vector<std::string> rest(comments.begin() + 3, comments.begin() + 9);
    EXPECT_EQ(rest, (std::vector<std::string>{"# Bundle ID: com.example.export", "# Input: Rec.709",
                                              "# Film Profile: Print 'Film' 2", "# Print Media Profile: -",
                                              "# Rec.709 input transform: disabled", "#"}));
  }

  const fs::path path = dir / "look-33.cube";
  for (const auto& rgb : std::vector<std::array<const char*, 3>>{{"0.25", "0.5", "0.75"}, {"0.9", "0.01", "0.33"}}) {
    int code = -1;
    const std::string got = test::run_capture({"ociochecklut", path.string(), rgb[0], rgb[1], rgb[2]}, {}, &code);
    ASSERT_EQ(code, 0) << got;
    double out[3] = {-1, -1, -1};
    ASSERT_EQ(std::sscanf(got.c_str(), "%lf %lf %lf", &out[0], &out[1], &out[2]), 3) << got;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], std::atof(rgb[k]), 1e-5) << got;
  }
  const std::vector<float> planes = {0.1f, 0.7f, 0.3f, 0.95f, 0.5f, 0.0f, 1.0f, 0.25f, 0.6f, 0.8f, 0.05f, 0.4f};
  std::string input(planes.size() * 4, '\0');
  std::memcpy(input.data(), planes.data(), input.size());
  int code = -1;
  const std::string filtered = test::run_capture(
      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "gbrpf32le", "-s", "2x2", "-i", "-",
       "-vf", "lut3d=file=" + path.string(), "-f", "rawvideo", "-pix_fmt", "gbrpf32le", "-"},
      input, &code);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(filtered.size(), input.size());
  std::vector<float> back(planes.size());
  std::memcpy(back.data(), filtered.data(), filtered.size());
  for (std::size_t i = 0; i < planes.size(); ++i) EXPECT_NEAR(back[i], planes[i], 1e-5) << i;
}

TEST_F(LookExportTest, SizeOutsideTheTableFailsWithoutAFile) {
  for (const int index : {-1, 3, 65}) {
    State look;
    look.export_options.options.resolution = index;
    const auto f = file("bad.cube");
    const LutResult result = export_lut_file(f, look);
    EXPECT_EQ(result.failure, LutFailure::size);
    EXPECT_NE(result.error.message().find(std::to_string(index)), std::string::npos);
    EXPECT_FALSE(fs::exists(f.path));
  }
}

// A file that cannot be written completely is a failure, and an existing file keeps its
// content: no partial .cube is ever left.
TEST_F(LookExportTest, FilesThatCannotBeWrittenAreFailures) {
  State look;
  look.export_options.options.resolution = 0;
  fs::create_directories(dir / "a-folder");
  for (const fs::path& path : {dir / "missing" / "x.cube", dir / "a-folder"}) {
    LutFile f = file("");
    f.path = path;
    const LutResult result = export_lut_file(f, look);
    EXPECT_EQ(result.failure, LutFailure::file) << path;
    EXPECT_NE(result.error.message().find(path.string()), std::string::npos) << result.error.message();
  }
  EXPECT_TRUE(fs::is_directory(dir / "a-folder"));

  // A file size limit stops the write half-way: 17 points are about 150 kB of text.
  const LutFile f = file("limited.cube");
  std::ofstream(f.path) << "old";
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const LutResult result = export_lut_file(f, look);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result.failure, LutFailure::file);
  EXPECT_EQ(read_text(f.path), "old");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 2u);  // a-folder and limited.cube: no temporary left behind
}

}  // namespace
}  // namespace lumidrex::cubeforge
