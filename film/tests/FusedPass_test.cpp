// The fused per-pixel pass against the separate kernels: a table of looks (the default, every
// per-pixel tool on, each alone) on a random and a picture-like frame of three sizes, through
// the same pipeline with fusion on and off.
#include "lumidrex/film/processor/FusedPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "FilmKernelFixture.h"
#include "ProcessorSupport.h"
#include "lumidrex/film/effects/CAReduction.h"
#include "lumidrex/film/processor/Film.h"
#include "lumidrex/state/ColorSpaceLuts.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

namespace fs = std::filesystem;
using processor::Film;
using test::Image;

// Uniform in -0.1 to 1.3 per channel, alpha too: values outside the tables' range, where they mirror.
Image random_image(int width, int height) {
  Image image(width, height);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> dist(-0.1f, 1.3f);
  for (auto& p : image.pixels) p = dist(rng);
  return image;
}

// Largest difference of any channel; NaN on one side only counts as infinite.
float largest_difference(const Image& a, const Image& b) {
  float worst = 0.0f;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (std::isnan(a.pixels[i]) && std::isnan(b.pixels[i])) continue;
    const float d = std::fabs(a.pixels[i] - b.pixels[i]);
    worst = std::isnan(d) ? INFINITY : std::max(worst, d);
  }
  return worst;
}

// Values of a and b further apart than tolerance.
std::size_t count_beyond(const Image& a, const Image& b, float tolerance) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (std::isnan(a.pixels[i]) && std::isnan(b.pixels[i])) continue;
    if (!(std::fabs(a.pixels[i] - b.pixels[i]) <= tolerance)) ++count;
  }
  return count;
}

// An input space with both transfer steps and both tables (the ACES cct tables).
StreamColorSpace space_with_tables() {
  StreamColorSpace space;
  space.type = QVRT_ColorSpace;
  space.id = "fused_test_space";
  space.transform_func.is_identity = 0;
  space.transform_func.cs_params.gamma = {1, 0.45f, 0.018f, 4.5f, 0.099f, 1.099f, 0.081f};
  space.transform_func.cs_params.log = {1,         10.f,      0.247190f, 0.385537f, 5.555556f, 0.052272f,
                                        0.010591f, 0.149658f, 5.367655f, 0.092809f, 3.32192809f};
  space.transform_lut.is_identity = 0;
  space.transform_lut.forward = color_space_lut(ColorSpaceLut::aces_cct_ap1_forward);
  space.transform_lut.inverse = color_space_lut(ColorSpaceLut::aces_cct_ap1_inverse);
  return space;
}

class FusedPassTest : public test::FilmKernelTest {
 protected:
  static void SetUpTestSuite() {
    container = test::make_temp_dir("fused-pass");
    fs::create_directories(container / "LUTs/film/cache");
    fs::create_directories(container / "LUTs/camera/cache");
    const std::string fixtures = PROFILE_FIXTURES_DIR;
    fs::copy_file(fixtures + "/film_exposures.mlut", container / "LUTs/film/exposures.mlut");
    fs::copy_file(fixtures + "/camera_full.clut", container / "LUTs/camera/camera.clut");
  }
  static void TearDownTestSuite() { fs::remove_all(container); }

  // The picture through a new pipeline of the State, fused or not; its random sources seeded alike.
  Image render(const State& state, const Image& picture, bool fused) const {
    test::seed_random_sources(3);
    const auto film = std::make_shared<Film>(queue, state, nullptr, nullptr, nullptr, true);
    film->set_fused(fused);
    const auto destination = test::texture(queue, picture.width, picture.height);
    film->set_source(upload(picture));
    film->set_destination(destination);
    film->process();
    return download(destination);
  }

  static inline fs::path container;
};

struct Look {
  const char* name;
  std::function<void(State&)> on;
};

// Each per-pixel tool with settings off neutral.
std::vector<Look> tools(const fs::path& folder) {
  const auto stock = [folder](states::FilmProfile& p) {
    p.profile.storage_dir_path = folder.string();
    p.profile.local_path = "LUTs/film/exposures.mlut";
    p.profile.cache_dir_path = (folder / "LUTs/film/cache").string();
  };
  return {
      {"input space with tables", [](State& s) { s.input.space = space_with_tables(); }},
      {"white balance",
       [](State& s) {
         s.input.enabled = true;
         s.input.wb.temperature.value = 40.0f;
         s.input.wb.tint.value = -20.0f;
       }},
      {"developer, camera profile, exposure",
       [folder](State& s) {
         s.input.enabled = s.input.developer.enabled = s.input.camera.enabled = true;
         s.input.space.type = QVRT_Camera;
         s.input.developer.contrast.value = 40.0f;
         s.input.developer.color_boost.value = -30.0f;
         s.input.camera.exposure.compensation = 0.5f;
         s.input.camera.profile.storage_dir_path = (folder / "LUTs/camera").string();
         s.input.camera.profile.local_path = "/camera.clut";
         s.input.camera.profile.cache_dir_path = (folder / "LUTs/camera/cache").string();
       }},
      {"film compression",
       [](State& s) {
         s.film_compression.enabled = true;
         s.film_compression.impact.value = 60.0f;
       }},
      {"film profile, compression and paper",
       [stock](State& s) {
         s.film.enabled = true;
         stock(s.film);
         s.film.iso_index = -0.5f;
         s.film.compression_enabled = s.film.compensate_paper = true;
       }},
      {"print",
       [](State& s) {
         s.print_options.enabled = true;
         s.print_options.exposure = 0.5f;
         s.print_options.saturation.value = 30.0f;
       }},
      {"print stock in the Cineon print space",
       [stock](State& s) {
         auto& print = s.print_options;
         print.enabled = print.cineon_print_space = true;
         stock(print.print_media);
         print.print_media.profile.is_exist = true;
         print.print_media.iso_index = 0.5f;
       }},
      {"colour head with toning",
       [](State& s) {
         auto& print = s.print_options;
         print.color_head.enabled = print.toning.enabled = true;
         print.color_head.yellow.value = 20.0f;
         print.color_head.preserve_density = true;
         print.toning.midtones.value = 30.0f;
         print.toning.shadows.value = -20.0f;
       }},
      {"expand",
       [](State& s) {
         s.expand.enabled = true;
         s.expand.blacks.value = 10.0f;
         s.expand.whites.value = 90.0f;
       }},
      {"output opacity over the print",
       [](State& s) {
         s.print_options.enabled = true;
         s.output.opacity.value = 60.0f;
       }},
  };
}

// Fused and separate renderings agree within float rounding: the same device functions, the
// tables read as the image sampler reads them, the two exposures mixed before the lookup. The
// device's math functions round differently in the two kernels' code (vectorised or not, within
// their ulp bounds), and the colour blend's clipping amplifies that near white and black, where
// it divides by a difference that can vanish: there a few values (about one in 7000 on random
// frames with values above 1; at most one in 2000) differ by up to 1e-3; every other value
// agrees within 1e-4.
TEST_F(FusedPassTest, FusedChainMatchesTheSeparateKernels) {
  const auto each = tools(container);
  std::vector<std::pair<std::string, State>> looks = {{"default", State{}}};
  const State off = test::every_tool_off(test::every_flag_set());
  State all = off;
  for (const auto& tool : each) {
    State alone = off;
    tool.on(alone);
    tool.on(all);
    looks.emplace_back(tool.name, alone);
  }
  looks.emplace_back("every per-pixel tool", all);
  // With the spatial tools between them: CA reduction, grain, halation and bloom, vignette,
  // overscan, film damage and gate weave.
  State spatial = all;
  spatial.grain_options.enabled = spatial.halation_options.enabled = spatial.bloom_options.enabled = true;
  spatial.vignette_options.enabled = spatial.overscan.enabled = spatial.film_damage.enabled = true;
  spatial.input.ca_reduction.enabled = spatial.gate_weave.enabled = true;
  looks.emplace_back("every tool", spatial);

  for (const auto& [width, height] : {std::pair{4, 2}, std::pair{1281, 721}, std::pair{1920, 1080}}) {
    const std::vector<std::pair<const char*, Image>> frames = {{"random", random_image(width, height)},
                                                               {"picture", test::test_pattern(width, height)}};
    for (const auto& [look, state] : looks)
      for (const auto& [frame, picture] : frames) {
        if (look == "every tool" && width > 1281) continue;  // its spatial tools are slow at full HD
        SCOPED_TRACE(look + std::string(", ") + frame + ", " + std::to_string(width) + "x" + std::to_string(height));
        const Image fused = render(state, picture, true);
        const Image separate = render(state, picture, false);
        EXPECT_LE(count_beyond(fused, separate, 1e-4f), fused.pixels.size() / 2000);
        EXPECT_LE(largest_difference(fused, separate), 1e-2f);
        EXPECT_GT(largest_difference(separate, picture), 1e-3f) << "the look changes the frame";
      }
  }
}

// The per-pixel kernels between spatial ones run as one pass each: every enabled kernel in
// exactly one pass, in chain order, and no two fused passes next to each other.
TEST_F(FusedPassTest, SpatialKernelsSplitTheChainIntoPasses) {
  State s = test::every_tool_off(test::every_flag_set());
  for (const auto& tool : tools(container)) tool.on(s);
  s.grain_options.enabled = true;
  const auto film = std::make_shared<Film>(queue, s, nullptr, nullptr, nullptr, true);
  const auto& base = *film->base();
  std::vector<std::shared_ptr<Kernel>> enabled, run;
  for (const auto& item : base.items())
    if (item.enabled) enabled.push_back(item.kernel);
  std::vector<std::size_t> sizes;
  for (const auto& pass : base.passes()) {
    run.insert(run.end(), pass.kernels.begin(), pass.kernels.end());
    sizes.push_back(pass.fused ? pass.kernels.size() : 0);
  }
  EXPECT_EQ(run, enabled);
  // Stream in, source boost, camera, white balance and compression; the grain; the rest.
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[0], 5u);
  EXPECT_EQ(sizes[1], 0u);
  EXPECT_GE(sizes[2], 8u);
  film->set_fused(false);
  EXPECT_EQ(film->base()->passes().size(), enabled.size());
  EXPECT_FALSE(film->post()->get_fused()) << "nested filters follow";
}

// The CA reduction makes its maps from the frame as it stands before it: it starts a fused pass,
// whose first step is its final mix, and the per-pixel kernels after it join that pass.
TEST_F(FusedPassTest, CAReductionLeadsTheFusedPassAfterIt) {
  State s = test::every_tool_off(test::every_flag_set());
  for (const auto& tool : tools(container)) tool.on(s);
  s.input.ca_reduction.enabled = s.grain_options.enabled = true;
  const auto film = std::make_shared<Film>(queue, s, nullptr, nullptr, nullptr, true);
  const auto passes = film->base()->passes();
  ASSERT_GE(passes.size(), 2u);
  // Stream in, source boost and camera; then the CA reduction, white balance and compression (up
  // to the grain).
  EXPECT_TRUE(passes[0].fused);
  EXPECT_EQ(passes[0].kernels.size(), 3u);
  EXPECT_TRUE(passes[1].fused);
  ASSERT_EQ(passes[1].kernels.size(), 3u);
  EXPECT_TRUE(dynamic_cast<const CAReductionKernel*>(passes[1].kernels.front().get()));
  EXPECT_TRUE(FusedPass::leads(*passes[1].kernels.front()));
  FusedPass pass(queue, true);
  EXPECT_THROW(pass.set_kernels({passes[1].kernels[1], passes[1].kernels[0]}), std::invalid_argument)
      << "a kernel with maps only as the first step";
}

}  // namespace
}  // namespace lumidrex
