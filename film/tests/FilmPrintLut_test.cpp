// The print LUT beyond one kernel: the process-wide cache and the LUT as a .cube file.

#include <array>
#include <cstring>
#include <fstream>
#include <functional>

#include "lumidrex/testing/CLutFixture.h"
#include "FilmKernelFixture.h"
#include "lumidrex/film/effects/FilmPrint.h"
#include "lumidrex/gpu/CLutCubeOutput.h"

namespace lumidrex {
namespace {

constexpr int kN = 65;

State print_state(float exposure, float contrast = 0, float color_density = 0) {
  State state;
  state.print_options.exposure = exposure;
  state.print_options.tonal_contrast.value = contrast;
  state.print_options.color_density.value = color_density;
  return state;
}

class FilmPrintLutTest : public test::FilmKernelTest {
 protected:
  void SetUp() override {
    FilmKernelTest::SetUp();
    clear_print_lut_cache();
  }
  void TearDown() override {
    set_print_lut_cache_capacity(8);
    clear_print_lut_cache();
    FilmKernelTest::TearDown();
  }
  std::uint64_t renders() const { return print_lut_cache_stats().renders; }
};

// The plug-in builds a new pipeline per frame and animates the State every frame.
TEST_F(FilmPrintLutTest, RendersOnceForUnchangedPrintFieldsAcrossPipelines) {
  State look = print_state(0.6f, 12, -20);
  const auto start = renders();
  FilmPrintKernel first(queue, look, nullptr, nullptr, true);
  first.set_state(look);
  EXPECT_EQ(renders(), start + 1);
  const auto lut = first.get_print_lut();

  const auto hits = print_lut_cache_stats().hits;
  for (int frame = 0; frame < 3; ++frame) {
    // Every other record changes, the print LUT's fields do not.
    look.grain_options.amount.value = 10.0f + frame;
    look.print_options.saturation.value = 50.0f + frame;
    look.print_options.color_head.yellow.value = static_cast<float>(frame);
    look.print_options.print_media.iso_index = static_cast<float>(frame);
    FilmPrintKernel kernel(queue, look, nullptr, nullptr, true);
    kernel.set_state(look);
    kernel.set_state(look);
    first.set_state(look);
    EXPECT_EQ(kernel.get_print_lut(), lut);
    EXPECT_EQ(first.get_print_lut(), lut);
  }
  EXPECT_EQ(renders(), start + 1);
  // One look-up per new kernel; a kernel that holds the LUT of its fields asks no more.
  EXPECT_EQ(print_lut_cache_stats().hits, hits + 3);

  // A print field changes: one new LUT; back again: the first one, found.
  look.print_options.exposure = 0.61f;
  first.set_state(look);
  EXPECT_EQ(renders(), start + 2);
  EXPECT_NE(first.get_print_lut(), lut);
  look.print_options.exposure = 0.6f;
  first.set_state(look);
  EXPECT_EQ(renders(), start + 2);
  EXPECT_EQ(first.get_print_lut(), lut);
  // Each shaping field is compared: the limiter, the model, the contrast, the densities.
  for (const auto& change :
       std::vector<std::function<void(State&)>>{[](State& s) { s.print_options.print_film_emulation = true; },
                                                [](State& s) { s.print_options.print_model = 100; },
                                                [](State& s) { s.print_options.tonal_contrast.value += 1.0f; },
                                                [](State& s) { s.print_options.print_density = 3.5f; },
                                                [](State& s) { s.print_options.color_density.value += 1.0f; }}) {
    State changed = look;
    change(changed);
    const auto before = renders();
    first.set_state(changed);
    EXPECT_EQ(renders(), before + 1);
    EXPECT_NE(first.get_print_lut(), lut);
  }
}

TEST_F(FilmPrintLutTest, HoldsAtMostItsCapacityLeastRecentlyUsedFirstOut) {
  set_print_lut_cache_capacity(3);
  FilmPrintKernel kernel(queue, State{}, nullptr, nullptr, true);
  for (const float exposure : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}) kernel.set_state(print_state(exposure));
  EXPECT_EQ(print_lut_cache_stats().entries, 3u);
  const auto held = kernel.get_print_lut();  // exposure 0.5 stays valid whatever leaves the cache

  auto before = renders();
  kernel.set_state(print_state(0.3f));  // still held
  EXPECT_EQ(renders(), before);
  kernel.set_state(print_state(0.1f));  // gone: rendered again, 0.4 leaves
  EXPECT_EQ(renders(), before + 1);
  kernel.set_state(print_state(0.4f));
  EXPECT_EQ(renders(), before + 2);
  EXPECT_EQ(print_lut_cache_stats().entries, 3u);

  set_print_lut_cache_capacity(1);
  EXPECT_EQ(print_lut_cache_stats().entries, 1u);
  std::vector<float> pixels;
  EXPECT_FALSE(held->get_bytes(pixels));
  EXPECT_EQ(pixels.size(), static_cast<std::size_t>(kN) * kN * kN * 4);
}

// Written by the .cube writer and read back by FFmpeg and OpenColorIO at lattice points.
TEST_F(FilmPrintLutTest, WrittenAsCubeIsReadByFfmpegAndOcio) {
  FilmPrintKernel kernel(queue, State{}, nullptr, nullptr, true);
  kernel.set_state(print_state(0.7f, 20, 30));
  std::vector<float> lut;
  ASSERT_FALSE(kernel.get_print_lut()->get_bytes(lut));
  const auto entry = [&](int r, int g, int b) { return &lut[((static_cast<std::size_t>(b) * kN + g) * kN + r) * 4]; };

  const TextureLut texture_lut(kernel.get_print_lut(), kN, CLut::Type::lut_3d);
  const CLutCubeOutput cube(queue, texture_lut, 2, "Print", "");
  const auto dir = test::make_temp_dir("print-cube");
  const std::string path = (dir / "print.cube").string();
  {
    std::ofstream file(path, std::ios::trunc);
    file << cube;
    ASSERT_TRUE(file);
  }

  const std::vector<std::array<int, 3>> points = {{0, 0, 0}, {64, 64, 64}, {16, 40, 8}, {63, 1, 32}, {5, 59, 60}};
  for (const auto& p : {points[1], points[2], points[4]}) {  // OpenColorIO reads the file once per run
    char r[16], g[16], b[16];
    std::snprintf(r, sizeof r, "%.6f", p[0] / 64.0);
    std::snprintf(g, sizeof g, "%.6f", p[1] / 64.0);
    std::snprintf(b, sizeof b, "%.6f", p[2] / 64.0);
    int code = -1;
    const std::string got = test::run_capture({"ociochecklut", path, r, g, b}, {}, &code);
    ASSERT_EQ(code, 0) << got;
    double out[3];
    ASSERT_EQ(std::sscanf(got.c_str(), "%lf %lf %lf", &out[0], &out[1], &out[2]), 3) << got;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], entry(p[0], p[1], p[2])[k], 2e-6) << got;
  }

  // One row of lattice colours through lut3d, as float planes (green, blue, red).
  const int width = static_cast<int>(points.size());
  std::vector<float> planes(3 * points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    planes[i] = points[i][1] / 64.0f;
    planes[points.size() + i] = points[i][2] / 64.0f;
    planes[2 * points.size() + i] = points[i][0] / 64.0f;
  }
  std::string input(planes.size() * 4, '\0');
  std::memcpy(input.data(), planes.data(), input.size());
  int code = -1;
  const std::string filtered =
      test::run_capture({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "gbrpf32le",
                         "-s", std::to_string(width) + "x1", "-i", "-", "-vf", "lut3d=file=" + path, "-f", "rawvideo",
                         "-pix_fmt", "gbrpf32le", "-"},
                        input, &code);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(filtered.size(), input.size());
  std::vector<float> back(planes.size());
  std::memcpy(back.data(), filtered.data(), filtered.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const float* want = entry(points[i][0], points[i][1], points[i][2]);
    EXPECT_NEAR(back[2 * points.size() + i], want[0], 2e-6) << i;
    EXPECT_NEAR(back[i], want[1], 2e-6) << i;
    EXPECT_NEAR(back[points.size() + i], want[2], 2e-6) << i;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumidrex
