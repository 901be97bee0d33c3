/*
 * Checks exported .cube files against independent readers and against the film pipeline itself.
 * Looks are built in code and exported into the fixture's temporary folder; the files are then
 * read back by a Python script, ociochecklut and ffmpeg, or compared with the same colours
 * rendered directly by processor::Film. Other tests cover which tool switches the export changes,
 * and how it fails for a bad size or a file that cannot be written. Running them takes those three
 * programs and a GPU queue.
 */
#include "lumidrex/cubeforge/LookExport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "ExportFixture.h"
#include "lumidrex/film/StreamInputPlugin.h"
#include "lumidrex/film/processor/Film.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/state/State.h"

namespace lumidrex::cubeforge {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, which differs from any expected content.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every tool switch that the export touches or must leave alone, switched on.
State busy_look() {
  State look;
  // Off on purpose, unlike most switches here: apply_export_options has to turn the input on.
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
  // These two are off so that a test can see the export leave them off, just as the developer
  // switch below shows that it leaves an enabled tool on.
  look.film_compression.enabled = false;
  look.film.compression_enabled = false;
  look.input.developer.enabled = true;
  return look;
}

using Rgb = std::array<float, 3>;

void expect_near(const Rgb& got, const Rgb& want, float tolerance, const char* tool) {
  // EXPECT rather than ASSERT, so one wrong channel does not hide the other two.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tolerance) << tool << " channel " << k;
}

// OpenColorIO's reading of the LUT at one colour.
Rgb ociochecklut(const fs::path& cube, const Rgb& rgb) {
  int code = -1;
  const std::string got = test::run_capture(
      {"ociochecklut", cube.string(), std::to_string(rgb[0]), std::to_string(rgb[1]), std::to_string(rgb[2])}, {}, &code);
  // Starts outside the range of the colours compared, so output that cannot be parsed also fails
  // the callers' comparisons instead of passing as black.
  Rgb out{-1.0f, -1.0f, -1.0f};
  EXPECT_EQ(code, 0) << got;
  EXPECT_EQ(std::sscanf(got.c_str(), "%f %f %f", &out[0], &out[1], &out[2]), 3) << got;
  return out;
}

// FFmpeg's lut3d filter over the colours, as one row of planar float pixels.
std::vector<Rgb> ffmpeg_lut3d(const fs::path& cube, const std::vector<Rgb>& colours) {
  const std::size_t n = colours.size();
  std::vector<float> planes(3 * n);  // gbrpf32le: green, blue, red planes
  // Each plane holds n values in a row. With n = 3, colour 1 puts its green at index 1, its blue
  // at 4 and its red at 7.
  for (std::size_t i = 0; i < n; ++i) {
    planes[i] = colours[i][1];
    planes[n + i] = colours[i][2];
    planes[2 * n + i] = colours[i][0];
  }
  std::string input(planes.size() * sizeof(float), '\0');
  std::memcpy(input.data(), planes.data(), input.size());
  int code = -1;
  const std::string filtered = test::run_capture(
      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "gbrpf32le", "-s",
       std::to_string(n) + "x1", "-i", "-", "-vf", "lut3d=file=" + cube.string(), "-f", "rawvideo", "-pix_fmt",
       "gbrpf32le", "-"},
      input, &code);
  EXPECT_EQ(code, 0);
  // Output of the wrong length gives an empty result rather than a copy past the end of planes;
  // callers assert the size before they index it.
  if (filtered.size() != input.size()) return {};
  std::memcpy(planes.data(), filtered.data(), filtered.size());
  std::vector<Rgb> out(n);
  // Undoes the plane order used for the input: red comes from the third plane, green from the
  // first and blue from the second.
  for (std::size_t i = 0; i < n; ++i) out[i] = {planes[2 * n + i], planes[i], planes[n + i]};
  return out;
}

// RGBA pixels through processor::Film of the look, on float textures of width x height.
std::vector<float> render_film(const State& look, const std::vector<float>& rgba, int width, int height) {
  // rgba must hold 4 * width * height floats, since the texture is filled from the bare pointer
  // and no length goes with it.
  auto& devices = gpu_device_cache::instance();
  const void* queue = devices.get_default_command_queue();
  EXPECT_NE(queue, nullptr);
  TextureDesc desc;
  desc.width = static_cast<std::uint64_t>(width);
  desc.height = static_cast<std::uint64_t>(height);
  desc.pixel_format = TextureDesc::PixelFormat::float32;
  std::vector<float> out;
  {
    // The inner block drops the textures and the film before the queue they were made on is handed
    // back.
    const auto source = TextureHolder::Make(queue, desc, rgba.data());
    const auto destination = TextureHolder::Make(queue, desc);
    const auto film = std::make_shared<processor::Film>(queue, look, nullptr, nullptr, nullptr, true);
    film->set_source(source);
    film->set_destination(destination);
    film->process();
    // get_bytes reports an error that tests as false on success. It must come after process(),
    // which renders into the destination.
    EXPECT_FALSE(destination->get_bytes(out));
  }
  devices.return_command_queue(queue);
  return out;
}

void write_floats(const fs::path& path, const std::vector<float>& values) {
  // The file is bare floats without a header, so the reader has to know the layout. The stream is
  // a temporary: it is flushed and closed at the end of this statement, before a script opens the
  // file.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
}

TEST(ExportOptions, DefaultChoicesLeaveOutTheSpatialToolsAndKeepTheRest) {
  State look = busy_look();
  apply_export_options(look);
  EXPECT_TRUE(look.input.enabled);
  EXPECT_TRUE(look.input.camera.enabled);  // enabled.camera_profile defaults to true
  // The list holds copies of the switches taken after apply_export_options, so a failure here does
  // not say which tool was left on.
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
  // Pairs an export choice with a reader for the tool switch it controls. The member pointer lets
  // one loop set any choice, and the lambdas capture nothing, so they convert to plain function
  // pointers.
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
    // Both looks start out the same and differ only in choice i, so any difference after
    // apply_export_options comes from that choice.
    State on = busy_look(), off = busy_look();
    on.export_options.enabled.*cases[i].choice = true;
    off.export_options.enabled.*cases[i].choice = false;
    apply_export_options(on);
    apply_export_options(off);
    EXPECT_TRUE(cases[i].tool(on));
    EXPECT_FALSE(cases[i].tool(off));
    // The other tools follow their own choices only.
    for (std::size_t j = 0; j < cases.size(); ++j) {
      if (j == i) continue;
      // Compares the two looks with each other, not with a fixed value, because the defaults
      // differ: the camera profile is on by default and the other choices are off.
      EXPECT_EQ(cases[j].tool(on), cases[j].tool(off)) << j;
    }
  }
}

// Builds export requests whose paths lie in the fixture's temporary folder, so TearDown removes
// whatever the tests write.
class LookExportTest : public test::ExportTest {
 protected:
  // Tests that are not about the pipeline's colours render a smaller identity.
  LutFile file(const std::string& name, std::uint32_t identity_levels = 16) const {
    LutFile f;
    f.identity_levels = identity_levels;
    f.path = dir / name;
    // The double quotes are deliberate. They would end the quoted TITLE of a .cube file early, so
    // the tests expect single quotes in the title and in the comments.
    f.captions = {"Rec.709", "Print \"Film\" 2", "-"};
    f.container_id = "com.example.export";
    return f;
  }
};

// A look that is switched off exports the identity at every size, with its title and
// comment; cube_reference.py reads every entry, OpenColorIO and FFmpeg read the file.
TEST_F(LookExportTest, DisabledLookExportsTheIdentityAtEachSize) {
  State look = busy_look();
  // With the whole look off, the busy tools must have no effect and the identity must come out.
  look.enabled = false;
  look.export_options.enabled.camera_profile = false;
  for (const int index : {0, 1, 2}) {
    // The look stores an index, not a size: 0, 1 and 2 stand for 17, 33 and 65 points.
    const int points = index == 0 ? 17 : index == 1 ? 33 : 65;
    SCOPED_TRACE(points);
    look.export_options.options.resolution = index;
    const auto f = file("look-" + std::to_string(points) + ".cube");
    const LutResult result = export_lut_file(f, look);
    ASSERT_TRUE(result) << result.error.message();
    const auto cube = test::read_cube(f.path);
    EXPECT_EQ(cube["size"], points);
    // A cube has one entry for each triple of nodes: 4913 for 17 points, 35937 for 33 and 274625
    // for 65.
    EXPECT_EQ(cube["entries"], points * points * points);
    EXPECT_LT(cube["identity_error"].get<double>(), 1e-6);
    EXPECT_EQ(cube["title"], "Rec.709, Print 'Film' 2: x" + std::to_string(points));
    EXPECT_EQ(cube["domain_min"], nlohmann::json({0.0, 0.0, 0.0}));
    EXPECT_EQ(cube["domain_max"], nlohmann::json({1.0, 1.0, 1.0}));
    const auto& comments = cube["comments"];
    // An ASSERT because the indexing and the range up to begin() + 9 below need these entries to
    // exist.
    ASSERT_GE(comments.size(), 10u);
    EXPECT_EQ(comments[0], "# Lumidrex Core Generator v.1");
    EXPECT_EQ(comments[1], "#");
    // rfind with position 0 matches only at the start. The rest of the date changes from run to
    // run and is not compared.
    EXPECT_EQ(comments[2].get<std::string>().rfind("# Lut generated: 20", 0), 0u);
    const std::vector<std::string> rest(comments.begin() + 3, comments.begin() + 9);
    EXPECT_EQ(rest, (std::vector<std::string>{"# Bundle ID: com.example.export", "# Input: Rec.709",
                                              "# Film Profile: Print 'Film' 2", "# Print Media Profile: -",
                                              "# Rec.709 input transform: disabled", "#"}));
  }

  const fs::path path = dir / "look-33.cube";
  // Multiplied by 32, the first colour falls on nodes 8, 16 and 24. The others also have channels
  // between nodes, such as 0.9 at 28.8, so the readers must interpolate.
  const std::vector<Rgb> colours = {{0.25f, 0.5f, 0.75f}, {0.9f, 0.01f, 0.33f}, {1.0f, 0.0f, 0.6f}};
  for (const Rgb& rgb : colours) expect_near(ociochecklut(path, rgb), rgb, 1e-5f, "ociochecklut");
  const std::vector<Rgb> filtered = ffmpeg_lut3d(path, colours);
  ASSERT_EQ(filtered.size(), colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) expect_near(filtered[i], colours[i], 1e-5f, "ffmpeg");
}

// The default look's LUT holds the colours of the film pipeline with the export's choices (the
// spatial tools off): at its nodes up to the resampling of the rendered identity, between them
// within the interpolation error of 33 points. OpenColorIO and FFmpeg read the same colours.
TEST_F(LookExportTest, DefaultLookReproducesTheFilmPipeline) {
  State look;
  look.export_options.options.resolution = 1;
  const LutFile f = file("default-33.cube", kLutIdentityLevels);
  const LutResult result = export_lut_file(f, look);
  ASSERT_TRUE(result) << result.error.message();
  // Rules out a LUT that is nearly the identity, which would make the comparisons below say little
  // about the pipeline.
  EXPECT_GT(test::read_cube(f.path)["identity_error"].get<double>(), 0.01) << "the look changes colours";

  // Gives the direct rendering below the same tool switches as the export.
  apply_export_options(look);
  std::vector<float> nodes;
  // Red runs fastest and blue slowest, as in a .cube file, so node (r, g, b) has index r + 33 * g
  // + 1089 * b. Dividing by 32 puts the last node exactly at 1.0.
  for (int b = 0; b < 33; ++b)
    for (int g = 0; g < 33; ++g)
      for (int r = 0; r < 33; ++r) nodes.insert(nodes.end(), {r / 32.0f, g / 32.0f, b / 32.0f, 1.0f});
  // The fixed seed gives the same 4096 colours on each run, so a failure can be repeated.
  std::mt19937 random(42);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> between;
  for (int i = 0; i < 64 * 64; ++i) between.insert(between.end(), {unit(random), unit(random), unit(random), 1.0f});
  // 1089 x 33 pixels hold the 35937 nodes exactly, with one texture row for each blue level.
  const std::vector<float> film_nodes = render_film(look, nodes, 1089, 33);
  const std::vector<float> film_between = render_film(look, between, 64, 64);

  // Both vectors must list the colours in the same order, because the script gets them as two
  // parallel files: the inputs and what the film made of them.
  const auto compare = [&](const char* name, const std::vector<float>& source, const std::vector<float>& rendered) {
    write_floats(dir / (std::string(name) + ".rgba32f"), source);
    write_floats(dir / (std::string(name) + "-film.rgba32f"), rendered);
    int code = -1;
    const std::string out = test::run_capture({test::python(), std::string(LUMIDREX_TESTING_DIR) + "/scripts/cube_reference.py",
                                               "compare", f.path.string(), (dir / (std::string(name) + ".rgba32f")).string(),
                                               (dir / (std::string(name) + "-film.rgba32f")).string()},
                                              {}, &code);
    EXPECT_EQ(code, 0) << out;
    // If the script fails, errors of 1.0 stand in, so the limits below fail as well instead of
    // meeting missing keys.
    return code == 0 ? nlohmann::json::parse(out) : nlohmann::json{{"max_error", 1.0}, {"mean_error", 1.0}};
  };
  const auto at_nodes = compare("nodes", nodes, film_nodes);
  // The limit is tight because a node is read without interpolation, which leaves only the
  // resampling error.
  EXPECT_LT(at_nodes["max_error"].get<double>(), 1e-4) << at_nodes;
  // Between the nodes a 33-point trilinear LUT of the look's curves misses by a few thousandths.
  const auto at_random = compare("between", between, film_between);
  EXPECT_LT(at_random["max_error"].get<double>(), 0.01) << at_random;
  EXPECT_LT(at_random["mean_error"].get<double>(), 1e-3) << at_random;

  // A few nodes through both tools.
  std::vector<Rgb> picked, want;
  // Indices into the node list: 1234 is 1089 + 4 * 33 + 13, the colour (13/32, 4/32, 1/32), while
  // 0 is black and 35936 is white. The factor 4 below steps over whole RGBA pixels.
  for (const std::size_t node : {0u, 1234u, 17000u, 30001u, 35936u}) {
    picked.push_back({nodes[node * 4], nodes[node * 4 + 1], nodes[node * 4 + 2]});
    want.push_back({film_nodes[node * 4], film_nodes[node * 4 + 1], film_nodes[node * 4 + 2]});
  }
  const std::vector<Rgb> filtered = ffmpeg_lut3d(f.path, picked);
  ASSERT_EQ(filtered.size(), picked.size());
  for (std::size_t i = 0; i < picked.size(); ++i) {
    // The expected values come from the film rendering, not from the file, so this checks the
    // export and the reader together.
    expect_near(filtered[i], want[i], 1e-4f, "ffmpeg");
    expect_near(ociochecklut(f.path, picked[i]), want[i], 1e-4f, "ociochecklut");
  }
}

// An ACEScct look: the LUT holds the pipeline's colours at its nodes up to the resampling of the
// rendered identity, which a response that zigzags through saturated colours would defeat.
TEST_F(LookExportTest, AcesCctLookReproducesTheFilmPipelineAtItsNodes) {
  State look;
  const processor::video::StreamInputPlugin spaces;  // CubeForge's list, with the extended spaces
  const std::ptrdiff_t index = spaces.index_of_id("aces_cct_ap1");
  // A negative index means that the list lacks the space. Stopping here matters, because the cast
  // below would turn it into a huge subscript.
  ASSERT_GE(index, 0);
  look.input.space = spaces.spaces()[static_cast<std::size_t>(index)];
  look.export_options.options.resolution = 1;
  const LutFile f = file("acescct-33.cube", kLutIdentityLevels);
  const LutResult result = export_lut_file(f, look);
  ASSERT_TRUE(result) << result.error.message();
  // The film rendering below needs the export's choices, as in the default look's test.
  apply_export_options(look);
  std::vector<float> nodes;
  for (int b = 0; b < 33; ++b)
    for (int g = 0; g < 33; ++g)
      for (int r = 0; r < 33; ++r) nodes.insert(nodes.end(), {r / 32.0f, g / 32.0f, b / 32.0f, 1.0f});
  write_floats(dir / "nodes.rgba32f", nodes);
  write_floats(dir / "nodes-film.rgba32f", render_film(look, nodes, 1089, 33));
  int code = -1;
  const std::string out =
      test::run_capture({test::python(), std::string(LUMIDREX_TESTING_DIR) + "/scripts/cube_reference.py", "compare",
                         f.path.string(), (dir / "nodes.rgba32f").string(), (dir / "nodes-film.rgba32f").string()},
                        {}, &code);
  // Stops before the parse, which would throw on output that is not JSON.
  ASSERT_EQ(code, 0) << out;
  const auto at_nodes = nlohmann::json::parse(out);
  // Much looser than the 1e-4 allowed to the default look at its nodes, because this look's
  // response makes the resampling error larger.
  EXPECT_LT(at_nodes["max_error"].get<double>(), 0.01) << at_nodes;
}

TEST_F(LookExportTest, SizeOutsideTheTableFailsWithoutAFile) {
  // -1 and 3 lie just outside the valid indices 0 to 2, and 65 is a point count passed where an
  // index belongs.
  for (const int index : {-1, 3, 65}) {
    State look;
    look.export_options.options.resolution = index;
    const auto f = file("bad.cube");
    const LutResult result = export_lut_file(f, look);
    EXPECT_EQ(result.failure, LutFailure::size);
    // The message must name the rejected index.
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
  // The first path has no parent folder and the second is itself a folder, so neither can become a
  // file.
  for (const fs::path& path : {dir / "missing" / "x.cube", dir / "a-folder"}) {
    LutFile f = file("");
    f.path = path;
    const LutResult result = export_lut_file(f, look);
    EXPECT_EQ(result.failure, LutFailure::file) << path;
    EXPECT_NE(result.error.message().find(path.string()), std::string::npos) << result.error.message();
  }
  // The failed export must not have replaced the folder.
  EXPECT_TRUE(fs::is_directory(dir / "a-folder"));

  // A file size limit stops the write half-way: 17 points are about 150 kB of text.
  const LutFile f = file("limited.cube");
  std::ofstream(f.path) << "old";
  // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
  // write fail with an error that the export can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit drops, to 65536 bytes, well under the size of the text. The hard limit
  // stays, so the old value can be set again without privileges.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const LutResult result = export_lut_file(f, look);
  // Restored before the checks because the limit holds for the whole process, including a test log
  // that is written to a file.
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
