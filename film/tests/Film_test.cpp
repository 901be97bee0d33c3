// The whole film pipeline on generated pictures: nothing on gives the picture back, the default
// look and each tool alone change it; the work textures and the blend source of a run.
#include "lumidrex/film/processor/Film.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FilmKernelFixture.h"
#include "ProcessorSupport.h"
#include "lumidrex/film/StreamInputPlugin.h"
#include "lumidrex/film/animation/StateAnimator.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/state/PipelineSettings.h"
#include "lumidrex/testing/Ramps.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

namespace fs = std::filesystem;
using processor::Film;
using test::Image;

// Leases taken from the pool during f().
template <class F>
std::uint64_t leases_during(F&& f) {
  const auto before = TexturePool::shared().stats();
  f();
  const auto after = TexturePool::shared().stats();
  return (after.hits + after.misses) - (before.hits + before.misses);
}

// Largest difference of the colour channels; NaN counts as infinite.
float largest_change(const Image& a, const Image& b) {
  float worst = 0.0f;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (i % 4 == 3) continue;
    const float d = std::fabs(a.pixels[i] - b.pixels[i]);
    worst = std::isnan(d) ? INFINITY : std::max(worst, d);
  }
  return worst;
}

class FilmTest : public test::FilmKernelTest {
 protected:
  static void SetUpTestSuite() {
    container = test::make_temp_dir("film-pipeline");
    fs::create_directories(container / "LUTs/film/cache");
    fs::copy_file(std::string(PROFILE_FIXTURES_DIR) + "/film_exposures.mlut", container / "LUTs/film/exposures.mlut");
  }
  static void TearDownTestSuite() { fs::remove_all(container); }

  std::shared_ptr<Film> make(const State& state) const {
    return std::make_shared<Film>(queue, state, nullptr, nullptr, nullptr, true);
  }
  // The picture through a new pipeline of the State, into a destination of the same size.
  Image render(const State& state, const Image& picture,
               TextureDesc::PixelFormat format = TextureDesc::PixelFormat::float32) const {
    const auto film = make(state);
    TextureDesc desc;
    desc.width = static_cast<std::uint64_t>(picture.width);
    desc.height = static_cast<std::uint64_t>(picture.height);
    desc.pixel_format = format;
    const auto destination = TextureHolder::Make(queue, desc);
    film->set_source(upload(picture));
    film->set_destination(destination);
    film->process();
    if (format == TextureDesc::PixelFormat::float32) return download(destination);
    // Read back through a float copy.
    const auto readable = test::texture(queue, desc.width, desc.height);
    PassKernel(queue, destination, readable, true).process();
    return download(readable);
  }

  static inline fs::path container;
};

// Every tool off: the picture comes back (highlights and negatives too) within the precision of
// the half-float destination.
TEST_F(FilmTest, NothingOnGivesThePictureBack) {
  Image picture = test::test_pattern(96, 54);
  picture.at(3, 40)[0] = -0.25f;
  const State state = test::every_tool_off(test::every_flag_set());
  const Image got = render(state, picture, TextureDesc::PixelFormat::half_float);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const float want = picture.pixels[i];
    ASSERT_NEAR(got.pixels[i], want, std::fabs(want) / 2048.0f + 1e-7f) << "value " << i;
  }
}

// The input list's space of that id, with the extended spaces listed (the setting restored).
StreamColorSpace listed_space(const std::string& id) {
  const bool extended = extended_input_spaces_enabled();
  set_extended_input_spaces_enabled(true);
  const processor::video::StreamInputPlugin list;
  set_extended_input_spaces_enabled(extended);
  for (const auto& space : list.spaces())
    if (space.id == id) return space;
  ADD_FAILURE() << "no input space " << id;
  return {};
}

// Log input, in through its table and out again with every tool off: along ramps through saturated
// colours each channel neither turns back (by more than 0.01) nor bends sharply, and where the
// space holds the colour, it comes back. With film compression on, a channel may turn once (the
// compression fades in with the colour's luma) but does not zigzag.
TEST_F(FilmTest, LogInputComesBackSmoothlyOnSaturatedRamps) {
  struct Ramp {
    std::array<float, 3> start;
    int channel;  // the channel that runs from 0 to 1
  };
  const std::vector<Ramp> ramps = {{{0.47f, 0, 0.66f}, 1}, {{0, 0.3f, 0.8f}, 0}, {{0.8f, 0.25f, 0}, 2}};
  constexpr int kSteps = 256;
  Image picture(kSteps, static_cast<int>(ramps.size()));
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < kSteps; ++x) {
      float* p = picture.at(x, y);
      for (int c = 0; c < 3; ++c) p[c] = ramps[y].start[c];
      p[ramps[y].channel] = static_cast<float>(x) / (kSteps - 1);
      p[3] = 1.0f;
    }
  for (const char* id : {"aces_cct_ap1", "dvr_wg_intermediate", "cineon_log"}) {
    for (const bool compression : {false, true}) {
      State state = test::every_tool_off(test::every_flag_set());
      state.input.space = listed_space(id);
      state.film_compression.enabled = compression;
      const Image got = render(state, picture);
      for (int y = 0; y < picture.height; ++y) {
        for (int c = 0; c < 3; ++c) {
          std::vector<double> channel;
          for (int x = 0; x < kSteps; ++x) channel.push_back(got.at(x, y)[c]);
          const std::string where = std::string(id) + (compression ? " compressed" : "") + " ramp " +
                                    std::to_string(y) + " channel " + std::to_string(c);
          EXPECT_LE(test::reversals(channel, 0.01), compression ? 1 : 0) << where;
          EXPECT_LT(test::largest_bend(channel), compression ? 0.02 : 0.01) << where;
        }
      }
      // The green ramp at red 0.47 and blue 0.66 comes back up to green 0.7 (Cineon input has no
      // way back: its output is the working encoding).
      if (compression || std::string(id) == "cineon_log") continue;
      for (int x = 40; x <= 178; ++x)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got.at(x, 0)[c], picture.at(x, 0)[c], 0.025) << id << " at " << x;
    }
  }
}

// A working green ramp at red 0.47 and blue 0.66 in steps of 1/255: from green 0.808 on, its
// ACEScct green is the top of the table's codes. Film compression at the defaults and at impact 70
// changes the codes between the way in and the way out; for each log input every channel still
// bends gently (second difference below 0.02) and turns back at most once, with no notch where
// a channel reaches the table's top.
TEST_F(FilmTest, CompressedLogRampsStaySmoothThroughTheTopOfTheTable) {
  constexpr int kSteps = 256;
  Image ramp(kSteps, 1);
  for (int x = 0; x < kSteps; ++x) {
    float* p = ramp.at(x, 0);
    p[0] = 0.47f;
    p[1] = static_cast<float>(x) / (kSteps - 1);
    p[2] = 0.66f;
    p[3] = 1.0f;
  }
  for (const char* id : {"aces_cct_ap1", "dvr_wg_intermediate", "cineon_log"}) {
    for (const float impact : {60.0f, 70.0f}) {
      State state = test::every_tool_off(test::every_flag_set());
      state.input.space = listed_space(id);
      state.film_compression.enabled = true;
      state.film_compression.impact.value = impact;
      const Image got = render(state, ramp);
      for (int c = 0; c < 3; ++c) {
        std::vector<double> channel;
        for (int x = 0; x < kSteps; ++x) channel.push_back(got.at(x, 0)[c]);
        const std::string where =
            std::string(id) + " impact " + std::to_string(static_cast<int>(impact)) + " channel " + std::to_string(c);
        EXPECT_LT(test::largest_bend(channel), 0.02) << where;
        EXPECT_LE(test::reversals(channel, 0.01), 1) << where;
      }
    }
  }
}

TEST_F(FilmTest, AlikeTexturesTakeOneWorkTextureOtherSizesTwo) {
  const State state = test::every_tool_off(test::every_flag_set());
  const Image picture = test::ramp_image(32, 18);
  const auto film = make(state);
  const auto source = upload(picture);
  const auto alike = test::texture(queue, 32, 18);
  EXPECT_EQ(leases_during([&] { film->process(source, alike, false); }), 1u) << "the film's ping";
  EXPECT_LT(largest_change(download(alike), picture), 1e-6f);

  const auto larger = test::texture(queue, 64, 36);
  EXPECT_EQ(leases_during([&] { film->process(source, larger, false); }), 2u) << "ping, pong, then a copy";
  const Image got = download(larger);
  EXPECT_NEAR(got.at(63, 35)[0], picture.at(31, 17)[0], 0.01f) << "the copy reads bilinearly";
  EXPECT_NEAR(got.at(0, 0)[1], picture.at(0, 0)[1], 0.01f);
}

TEST_F(FilmTest, TheBlendSourceFollowsTheSource) {
  const auto film = make(State{});
  EXPECT_EQ(film->name(), "Film Filter");
  ASSERT_EQ(film->items().size(), 2u);
  EXPECT_EQ(film->items()[0].filter, film->base());
  EXPECT_EQ(film->items()[1].filter, film->post());
  const auto first = test::texture(queue, 8, 8), second = test::texture(queue, 8, 8);
  film->set_source(first);
  EXPECT_EQ(film->post()->kernels().output_blend->get_blend_source(), first);
  film->set_destination(second);
  EXPECT_EQ(film->post()->kernels().output_blend->get_blend_source(), first) << "only the source moves it";
  film->set_source(second);
  EXPECT_EQ(film->post()->kernels().output_blend->get_blend_source(), second);
}

// An update switches the tools of both stages of a film already built, and back.
TEST_F(FilmTest, AnUpdateSwitchesToolsOfBothStages) {
  Image picture = test::ramp_image(64, 36);
  float* corner = picture.at(0, 0);
  corner[0] = corner[1] = corner[2] = 0.0f;
  const State off = test::every_tool_off(test::every_flag_set());
  const auto film = make(off);
  const auto source = upload(picture);
  const auto destination = test::texture(queue, 64, 36);
  const auto render = [&] {
    film->process(source, destination, false);
    return download(destination);
  };
  EXPECT_LT(largest_change(render(), picture), 1e-6f);

  State vignette = off;
  vignette.vignette_options.enabled = true;
  film->update(vignette);
  EXPECT_GT(largest_change(render(), picture), 0.05f) << "the film stage's vignette";

  State clipping = off;
  clipping.output.clipping_colors.enabled = true;
  film->update(clipping);
  const Image marked = render();
  EXPECT_EQ(marked.at(0, 0)[0], 0.0f) << "the post stage marks the black corner blue";
  EXPECT_EQ(marked.at(0, 0)[2], 1.0f);

  film->update(off);
  EXPECT_LT(largest_change(render(), picture), 1e-6f);
}

TEST_F(FilmTest, TheMaskGoesToTheFilmStage) {
  const auto mask = test::texture(queue, 1, 1);
  const auto film = std::make_shared<Film>(queue, test::every_flag_set(), nullptr, nullptr, mask, true);
  EXPECT_EQ(film->base()->get_mask(), mask);
  EXPECT_EQ(film->base()->kernels().vignette->get_mask(), mask) << "the overscan is off";
}

// The kernels after the overscan use the gate mask of the same run: the colour head leaves the
// perforation holes (mask near 0) all but untouched and tones the frame (mask 1).
TEST_F(FilmTest, TheColourHeadUsesTheGateMaskOfTheSameRun) {
  const int w = 192, h = 108;
  const Image picture = test::ramp_image(w, h);
  State state = test::every_tool_off(test::every_flag_set());
  state.overscan.enabled = true;
  state.print_options.color_head.yellow.value = 40.0f;
  const auto run = [&](bool head, Image* mask) {
    state.print_options.color_head.enabled = head;
    const auto film = make(state);
    const auto destination = test::texture(queue, w, h);
    film->process(upload(picture), destination, false);
    if (mask) *mask = download(film->base()->kernels().overscan->get_overscan_mask());
    return download(destination);
  };
  Image mask;
  const Image plain = run(false, nullptr);
  const Image toned = run(true, &mask);
  ASSERT_EQ(mask.width, w);
  ASSERT_EQ(mask.height, h);
  int holes = 0, frame = 0, toned_frame = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float* m = mask.at(x, y);
      float change = 0.0f;
      for (int c = 0; c < 3; ++c) change = std::max(change, std::fabs(toned.at(x, y)[c] - plain.at(x, y)[c]));
      const float most = std::max({m[0], m[1], m[2]});
      if (most < 0.02f) {
        ++holes;
        // mix(picture, toned, mask): a few hundredths at most in the bright holes (an unmasked
        // colour head changes these pixels by 0.17 and more).
        EXPECT_LT(change, 0.05f) << "toned at " << x << "," << y << " in a perforation hole";
      } else if (std::min({m[0], m[1], m[2]}) == 1.0f) {
        ++frame;
        toned_frame += change > 0.05f;
      }
    }
  EXPECT_GT(holes, w * h / 100) << "the gate's perforations show";
  EXPECT_GT(toned_frame, frame * 9 / 10);
}

// Renders that follow the same seed are identical with the gate on: the perforation strips,
// and a moving gate, change from frame to frame, but alike after the same seed, and so do the
// grain and the damage laid under the gate's mask.
TEST_F(FilmTest, SeededRendersWithTheGateRepeat) {
  const Image picture = test::test_pattern(320, 180);
  State state = test::every_tool_off(test::every_flag_set());
  state.overscan.enabled = true;
  state.grain_options.enabled = state.film_damage.enabled = true;
  for (const bool static_gate : {true, false}) {
    state.overscan.static_gate = static_gate;
    test::seed_random_sources(4);
    const Image first = render(state, picture);
    test::seed_random_sources(4);
    EXPECT_EQ(largest_change(render(state, picture), first), 0.0f) << "static gate " << static_gate;
  }
}

// The default look on a full HD test picture.
TEST_F(FilmTest, TheDefaultLookChangesAFullHdPicture) {
  const Image picture = test::test_pattern(1920, 1080);
  const Image got = render(State{}, picture);
  EXPECT_GT(largest_change(got, picture), 0.01f);
}

// Each tool alone (every build flag set, every other tool off) runs on a full HD test picture
// and changes it.
TEST_F(FilmTest, EachToolAloneChangesThePicture) {
  const fs::path folder = container;
  struct Tool {
    const char* name;
    std::function<void(State&)> on;
  };
  const std::vector<Tool> tools = {
      {"input: white balance",
       [](State& s) {
         s.input.enabled = true;
         s.input.wb.temperature.value = 40.0f;
       }},
      {"input: developer (source boost, camera space)",
       [](State& s) {
         s.input.enabled = s.input.developer.enabled = true;
         s.input.space.type = QVRT_Camera;
         s.input.developer.contrast.value = 40.0f;
       }},
      {"chromatic-aberration reduction", [](State& s) { s.input.ca_reduction.enabled = true; }},
      {"film compression", [](State& s) { s.film_compression.enabled = true; }},
      {"film profile",
       [folder](State& s) {
         s.film.enabled = true;
         s.film.profile.storage_dir_path = folder.string();
         s.film.profile.local_path = "LUTs/film/exposures.mlut";
         s.film.profile.cache_dir_path = (folder / "LUTs/film/cache").string();
         s.film.profile.normalize = false;
         s.film.iso_index = 0.5f;
       }},
      {"print",
       [](State& s) {
         s.print_options.enabled = true;
         s.print_options.exposure = 0.5f;
       }},
      {"print in the Cineon print space",
       [](State& s) { s.print_options.enabled = s.print_options.cineon_print_space = true; }},
      {"colour head",
       [](State& s) {
         s.print_options.color_head.enabled = true;
         s.print_options.color_head.yellow.value = 20.0f;
       }},
      {"expand",
       [](State& s) {
         s.expand.enabled = true;
         s.expand.blacks.value = 10.0f;
       }},
      {"halation", [](State& s) { s.halation_options.enabled = true; }},
      {"bloom", [](State& s) { s.bloom_options.enabled = true; }},
      {"film grain", [](State& s) { s.grain_options.enabled = true; }},
      {"scan grain",
       [](State& s) {
         s.grain_options.enabled = true;
         s.grain_options.type = 1;
       }},
      {"film damage",
       [](State& s) {
         s.film_damage.enabled = true;
         s.film_damage.total_amount.value = 50.0f;
         // Without the jitter every frame draws the full count: with it, a frame may hold
         // no patch at all (about one in 250) or only faint ones.
         s.film_damage.amount_jitter = false;
       }},
      {"vignette", [](State& s) { s.vignette_options.enabled = true; }},
      {"overscan", [](State& s) { s.overscan.enabled = true; }},
      {"film breath",
       [](State& s) {
         s.film_breath.enabled = true;
         StateAnimator animator;
         for (int frame = 0; frame < 3; ++frame) {
           State moved = s;
           animator.animate(moved);
           if (frame == 2) s = moved;
         }
       }},
      {"gate weave",
       [](State& s) {
         s.gate_weave.enabled = true;
         s.gate_weave.translate_x = 0.01f;
         s.gate_weave.angle = 0.02f;
       }},
      {"false colours", [](State& s) { s.output.false_colors.enabled = true; }},
      {"clipping colours", [](State& s) { s.output.clipping_colors.enabled = true; }},
  };
  const Image picture = test::test_pattern(1920, 1080);
  const State off = test::every_tool_off(test::every_flag_set());
  for (const auto& tool : tools) {
    State state = off;
    tool.on(state);
    Image got;
    ASSERT_NO_THROW(got = render(state, picture)) << tool.name;
    EXPECT_GT(largest_change(got, picture), 0.01f) << tool.name;
  }
}

}  // namespace
}  // namespace lumidrex
