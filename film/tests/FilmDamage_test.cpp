#include "lumidrex/film/effects/FilmDamage.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "GateTestSupport.h"
#include "ImageTestSupport.h"
#include "lumidrex/film/damage/DamageImageSets.h"
#include "lumidrex/film/damage/ClearPatchCache.h"
#include "lumidrex/film/damage/PatchKernel.h"
#include "lumidrex/film/effects/Warp.h"
#include "lumidrex/gpu/Command.h"
#include "shared/PatchParams.h"

namespace lumidrex {
namespace {

using test::Image;

// A record with every field set, serialisable for the reference.
struct Patch {
  int image = 1;  // index into the reference's images
  patch_params_t p{};

  nlohmann::json json() const {
    return {{"image", image},
            {"position", {p.position.x, p.position.y}},
            {"scale", {p.scale.x, p.scale.y}},
            {"viewport_scale", p.viewport_scale},
            {"angle", p.angle},
            {"warp", std::vector<float>(p.warp.m, p.warp.m + 9)},
            {"opacity", p.opacity},
            {"chromaticity", p.chromaticity},
            {"flip_vertical", p.flip_vertical},
            {"flip_horizontal", p.flip_horizontal},
            {"inverse", p.inverse},
            {"overlay", p.overlay}};
  }
};

Patch patch(int image, float x, float y, float vs, std::array<float, 8> corners = {}, bool warp = false) {
  Patch r;
  r.image = image;
  r.p.position = {x, y};
  r.p.scale = {1.0f, 1.0f};
  r.p.viewport_scale = vs;
  const auto m = WarpCorners::to_matrix({corners[0], corners[1], corners[2], corners[3], corners[4], corners[5],
                                         corners[6], corners[7]},
                                        warp);
  std::copy(m.begin(), m.end(), r.p.warp.m);
  r.p.opacity = 1.0f;
  r.p.chromaticity = 1.0f;
  return r;
}

class FilmDamageTest : public test::FilmKernelTest {
 protected:
  static constexpr int kW = 40, kH = 30;

  // One launch of kernel_lumidrex_patch0N_overlay (N = the number of patches) over frame, of its size.
  Image launch(const Image& frame, const std::vector<Image>& images, const std::vector<Patch>& patches,
               const std::shared_ptr<TextureHolder>& mask) const {
    const auto destination = test::texture(queue, frame.width, frame.height);
    const auto source = upload(frame);
    std::vector<std::shared_ptr<TextureHolder>> textures;
    for (const auto& image : images) textures.push_back(upload(image));
    std::vector<std::shared_ptr<MemoryHolder>> records;
    const auto n = static_cast<std::uint32_t>(patches.size());
    Function stage(queue, "kernel_lumidrex_patch0" + std::to_string(n) + "_overlay", true);
    stage.execute([&](CommandEncoder& encoder) {
      encoder.set(source, 0);
      encoder.set(destination, 1);
      for (std::uint32_t k = 0; k < n; ++k) {
        records.push_back(MemoryHolder::Make(queue, &patches[k].p, sizeof(patch_params_t), TextureDesc::kReadWrite));
        encoder.set(textures[static_cast<std::size_t>(patches[k].image - 1)], 2 * k + 2);
        encoder.set(records.back(), 2 * k + 3);
      }
      encoder.set(mask, 2 * n + 2);
      return CommandEncoder::Size{static_cast<std::uint64_t>(frame.width), static_cast<std::uint64_t>(frame.height), 1};
    });
    return download(destination);
  }

  std::shared_ptr<TextureHolder> no_mask() const { return test::texture(queue, 1, 1); }
};

TEST_F(FilmDamageTest, DeviceReadsTheRecordAsTheHostLaysItOut) {
  patch_params_t params;
  float* fields = reinterpret_cast<float*>(&params);
  for (int i = 0; i < 17; ++i) fields[i] = static_cast<float>(i + 1);
  unsigned int* flags = reinterpret_cast<unsigned int*>(fields + 17);
  for (unsigned int i = 0; i < 5; ++i) flags[i] = 18 + i;
  const auto got = device_fields("kernel_test_patch_params", &params, sizeof(params), 23);
  EXPECT_EQ(got[0], 88.0f);
  for (int i = 1; i < 23; ++i) EXPECT_EQ(got[i], static_cast<float>(i)) << "field " << i;
}

// Every stage kernel against numpy: placement and box, flips, rotation, scale, warp, the
// inverse and overlay modes, chromaticity, opacity and the damage mask.
TEST_F(FilmDamageTest, StagesMatchNumpyPatchColorOne) {
  const Image frame = test::random_image(kW, kH, 11, 0.0f, 0.8f);
  const std::vector<Image> images = {test::random_image(12, 10, 12), test::random_image(9, 14, 13),
                                     test::random_image(kW, kH, 14)};
  const int mask_image = 3;  // images[2]: the mask, as index 3 of the reference's list
  const auto mask = upload(images[2]);

  Patch plain = patch(1, 0.4f, 0.5f, 1.0f);
  plain.p.scale = {1.07f, 0.93f};  // off whole texels, so most pixels compare
  Patch turned = patch(2, 0.55f, 0.45f, 0.6f, {0.12f, 0.05f, 0.2f, 0.1f, 0.03f, 0.17f, 0.08f, 0.02f}, true);
  turned.p.angle = 0.4f;
  turned.p.scale = {1.3f, 0.8f};
  turned.p.flip_horizontal = 1;
  turned.p.inverse = 1;
  turned.p.chromaticity = 0.6f;
  turned.p.opacity = 0.8f;
  Patch overlaid = patch(1, 0.3f, 0.7f, 0.8f, {-0.2f, -0.1f, -0.3f, -0.2f, -0.25f, -0.15f, -0.1f, -0.3f}, true);
  overlaid.p.overlay = 1;
  overlaid.p.flip_vertical = 1;
  overlaid.p.scale = {0.7f, 1.1f};
  overlaid.p.angle = -1.2f;
  Patch dark = overlaid;
  dark.image = 2;
  dark.p.inverse = 1;
  dark.p.position = {0.7f, 0.3f};
  dark.p.opacity = 0.5f;
  Patch squeezed = turned;
  squeezed.image = 1;
  squeezed.p.position = {0.2f, 0.25f};
  squeezed.p.scale = {0.0f, 0.9f};  // no width: the patch is never hit
  Patch flipped = plain;
  flipped.p.flip_horizontal = flipped.p.flip_vertical = 1;
  flipped.p.position = {0.83f, 0.77f};
  flipped.p.chromaticity = 0.0f;

  const std::vector<std::pair<std::vector<Patch>, bool>> cases = {
      {{plain}, false},
      {{turned}, false},
      {{overlaid}, true},
      {{dark, plain, turned}, true},
      {{plain, turned, overlaid, dark, squeezed, flipped}, true},
      {{flipped, dark}, false},
  };
  std::vector<Image> got;
  nlohmann::json params = nlohmann::json::array();
  for (const auto& [patches, masked] : cases) {
    got.push_back(launch(frame, images, patches, masked ? mask : no_mask()));
    nlohmann::json records = nlohmann::json::array();
    for (const auto& p : patches) records.push_back(p.json());
    params.push_back({{"patches", records}, {"mask", masked ? nlohmann::json(mask_image) : nlohmann::json()}});
  }
  std::vector<Image> all = {frame};
  all.insert(all.end(), images.begin(), images.end());
  EXPECT_TRUE(test::images_near(test::stacked(got), test::reference("FilmDamage_reference.py", params, all, kW, kH),
                                2e-5f));
}

// Hairs of the built-in set drawn as on a 1920 x 1080 frame: their images are drawn for frames
// 3840 wide, so a patch shrinks to half and then by its own scale (0.4 to 1 at the default
// size). Pixels that cover several texels average them, so each hair stays one connected
// piece, as it is in its image, rather than a trail of dots. The record carries the fit to
// 1080p; the frame, which only places the patch, is a quarter of that size.
TEST_F(FilmDamageTest, HairsDrawnSmallerThanTheirImagesStayConnected) {
  // The 8-connected pieces of the pixels of image where some colour channel is above 0.
  const auto pieces = [](const Image& image) {
    cv::Mat lit(image.height, image.width, CV_8U, cv::Scalar(0));
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const float* c = image.at(x, y);
        if (c[0] > 0.0f || c[1] > 0.0f || c[2] > 0.0f) lit.at<std::uint8_t>(y, x) = 255;
      }
    cv::Mat labels;
    return cv::connectedComponents(lit, labels, 8) - 1;  // label 0 is the unlit rest
  };
  constexpr float kFit = 1920.0f / 3840.0f;
  const Image black = test::constant_image(480, 270, 0.0f, 0.0f, 0.0f, 1.0f);
  for (const std::size_t index : {7, 120, 230, 480}) {  // 128, 128, 256 and 64 pixels square
    const cv::Mat bgr = test::decode(hairs_image_set()[index]);
    Image hair_image(bgr.cols, bgr.rows);
    for (int y = 0; y < bgr.rows; ++y)
      for (int x = 0; x < bgr.cols; ++x) {
        const auto& v = bgr.at<cv::Vec3b>(y, x);
        float* c = hair_image.at(x, y);
        for (int ch = 0; ch < 3; ++ch) c[ch] = v[2 - ch] / 255.0f;
        c[3] = 1.0f;
      }
    ASSERT_EQ(pieces(hair_image), 1) << "hair " << index << " in its image";
    for (const float scale : {0.4f, 1.0f})
      for (const float angle : {0.0f, 0.6f}) {
        Patch hair = patch(1, 0.5f, 0.5f, kFit);
        hair.p.scale = {scale * kFit, scale * kFit};
        hair.p.angle = angle;
        hair.p.chromaticity = 0.0f;
        EXPECT_EQ(pieces(launch(black, {hair_image}, {hair}, no_mask())), 1)
            << "hair " << index << " at scale " << scale << ", angle " << angle;
      }
  }
}

// The film damage kernel on the built-in dust, hairs and scratches.
class FilmDamageKernelTest : public test::FilmKernelTest {
 protected:
  static constexpr int kW = 192, kH = 108;

  void SetUp() override {
    test::FilmKernelTest::SetUp();
    frame = test::constant_image(kW, kH, 0.05f, 0.06f, 0.04f, 1.0f);
  }

  // Damage on, every type with many patches; no jitter unless asked.
  static State damaged(float amount = 30.0f) {
    State state;
    auto& d = state.film_damage;
    d.enabled = true;
    d.amount_jitter = false;
    for (auto type : d.damage_types_locked()) {
      type.amount.value = amount;
      d.set_damage_type(type);
    }
    return state;
  }

  Image render(FilmDamageKernel& kernel) const { return run(kernel, frame); }

  // Pixels that differ from the frame by more than a trace.
  int changed(const Image& image) const {
    int count = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
      if (std::fabs(image.pixels[i] - frame.pixels[i]) > 1e-4f) ++count;
    return count;
  }

  Image frame;
};

TEST_F(FilmDamageKernelTest, WithNothingToDrawTheFrameIsCopiedExactly) {
  const std::vector<std::function<void(State&)>> looks = {
      [](State& s) { s.film_damage.enabled = false; },
      [](State& s) {
        for (auto type : s.film_damage.damage_types_locked()) {
          type.amount.value = 0.0f;
          s.film_damage.set_damage_type(type);
        }
      },
      [](State& s) {  // 30 x 0.02 floors to 0
        for (auto& type : s.film_damage.damage_types) type.type_params.amount_factor = 0.02f;
      },
      [](State& s) { s.film_damage.total_amount = {-50.0f, -50.0f, 50.0f, 0.0f, 1.5f}; },  // factor 0
      [](State& s) {
        for (auto type : s.film_damage.damage_types_locked()) {
          type.enabled = false;
          s.film_damage.set_damage_type(type);
        }
      },
      [](State& s) {
        for (auto& type : s.film_damage.damage_types) type.id += "_unknown";
      },
      [](State& s) { s.film_damage.damage_types.clear(); },
  };
  const Image source = test::ramp_image(kW, kH);
  for (std::size_t i = 0; i < looks.size(); ++i) {
    State state = damaged();
    looks[i](state);
    FilmDamageKernel kernel(queue, state, nullptr, nullptr, true);
    EXPECT_TRUE(test::images_near(run(kernel, source), source, 0.0f)) << "look " << i;
  }
  FilmDamageKernel drawing(queue, damaged(), nullptr, nullptr, true);
  EXPECT_GT(changed(render(drawing)), 0) << "the same settings with amounts draw";
}

TEST_F(FilmDamageKernelTest, AZeroMaskDrawsNothing) {
  FilmDamageKernel kernel(queue, damaged(), nullptr, nullptr, true);
  kernel.set_overscan_mask(upload(test::constant_image(kW, kH, 0.0f, 0.0f, 0.0f, 0.0f)));
  EXPECT_EQ(changed(render(kernel)), 0);
  // Half the frame open: damage only there.
  Image half = test::constant_image(kW, kH, 0.0f, 0.0f, 0.0f, 1.0f);
  for (int y = 0; y < kH; ++y)
    for (int x = kW / 2; x < kW; ++x) std::fill(half.at(x, y), half.at(x, y) + 4, 1.0f);
  kernel.set_overscan_mask(upload(half));
  const Image got = render(kernel);
  int left = 0, right = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (std::fabs(got.at(x, y)[1] - frame.at(x, y)[1]) > 1e-4f) ++(x < kW / 2 ? left : right);
  EXPECT_EQ(left, 0);
  EXPECT_GT(right, 0);
  kernel.set_overscan_mask(nullptr);
  EXPECT_GT(changed(render(kernel)), 0) << "no mask";
}

TEST_F(FilmDamageKernelTest, FrozenDamageGivesIdenticalFrames) {
  State state = damaged(12.0f);
  state.film_damage.amount_jitter = true;  // ignored while frozen
  state.film_damage.freeze = true;
  for (auto& type : state.film_damage.damage_types) type.type_params.amount_factor = 0.3f;  // ignored too
  FilmDamageKernel kernel(queue, state, nullptr, nullptr, true);
  const Image first = render(kernel);
  EXPECT_GT(changed(first), 0);
  EXPECT_TRUE(test::images_near(render(kernel), first, 0.0f));
  // Moving on: fresh placements every frame (two frames may both draw nothing visible, so
  // several are compared).
  state.film_damage.freeze = false;
  kernel.set_state(state);
  const Image moving = render(kernel);
  bool differs = false;
  for (int frame = 0; frame < 6 && !differs; ++frame) differs = !test::images_near(render(kernel), moving, 1e-4f);
  EXPECT_TRUE(differs);
}

// The record's opacity 50 halves every type's opacity, its total amount -50 and +50 scale every
// type's amount by 0.5 and 1.5: from one seed, the frame equals the one drawn with the types'
// own values so scaled.
TEST_F(FilmDamageKernelTest, TheRecordsFactorsScaleEveryType) {
  const auto draw = [this](float opacity, float total_amount, float type_opacity, float amount) {
    State state = damaged(amount);
    state.film_damage.opacity.value = opacity;
    state.film_damage.total_amount.value = total_amount;
    for (auto& type : state.film_damage.damage_types) type.opacity.value = type_opacity;
    FilmDamageKernel kernel(queue, state, nullptr, nullptr, true);
    seed_patch_random(9);
    return render(kernel);
  };
  const Image halved = draw(50.0f, 0.0f, 100.0f, 20.0f);
  EXPECT_TRUE(test::images_near(halved, draw(100.0f, 0.0f, 50.0f, 20.0f), 0.0f));
  EXPECT_FALSE(test::images_near(halved, draw(100.0f, 0.0f, 100.0f, 20.0f), 1e-4f));
  EXPECT_TRUE(test::images_near(draw(100.0f, -50.0f, 100.0f, 20.0f), draw(100.0f, 0.0f, 100.0f, 10.0f), 0.0f));
  EXPECT_TRUE(test::images_near(draw(100.0f, 50.0f, 100.0f, 20.0f), draw(100.0f, 0.0f, 100.0f, 30.0f), 0.0f));
}

// The first type reads the source, the later ones the destination: what the dust draws stays
// under the hairs and scratches (which only add light here).
TEST_F(FilmDamageKernelTest, LaterTypesDrawOverTheEarlierOnes) {
  const State all = damaged(10.0f);
  State dust_only = all;
  for (auto& type : dust_only.film_damage.damage_types) type.enabled = type.id == "dust";
  FilmDamageKernel dust_kernel(queue, dust_only, nullptr, nullptr, true);
  FilmDamageKernel all_kernel(queue, all, nullptr, nullptr, true);
  seed_patch_random(13);
  const Image dust = render(dust_kernel);
  seed_patch_random(13);
  const Image every = render(all_kernel);
  int dusted = 0, lost = 0;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    if (std::fabs(dust.pixels[i] - frame.pixels[i]) <= 1e-4f) continue;
    ++dusted;
    lost += every.pixels[i] == frame.pixels[i];
  }
  EXPECT_GT(dusted, 0);
  EXPECT_EQ(lost, 0);
  EXPECT_GT(changed(every), changed(dust));
}

// Frozen patches keep their places but follow the current opacity, without the 0.7 .. 1 jitter
// of each draw: on black, with chromaticity 0 (colours as they are), opacity 50 adds half of
// what 100 adds wherever no patch clipped at 1 (every channel at most 0.25 at opacity 100).
TEST_F(FilmDamageKernelTest, FrozenPatchesFollowTheOpacity) {
  const Image black = test::constant_image(kW, kH, 0.0f, 0.0f, 0.0f, 1.0f);
  const auto draw = [&](float opacity) {
    State state = damaged(30.0f);
    state.film_damage.freeze = true;
    state.film_damage.chromaticity.value = 0.0f;
    state.film_damage.opacity.value = opacity;
    FilmDamageKernel kernel(queue, state, nullptr, nullptr, true);
    return run(kernel, black);
  };
  const Image full = draw(100.0f), half = draw(50.0f);
  int compared = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float* f = full.at(x, y);
      if (std::max({f[0], f[1], f[2]}) > 0.25f) continue;
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(half.at(x, y)[c], 0.5f * f[c], 1e-6f) << x << ", " << y;
      compared += f[0] + f[1] + f[2] > 1e-3f;
    }
  EXPECT_GT(compared, 10);
}

TEST_F(FilmDamageKernelTest, SeededDrawsAreReproducible) {
  State state = damaged(14.0f);
  state.film_damage.amount_jitter = true;
  FilmDamageKernel kernel(queue, state, nullptr, nullptr, true);
  seed_patch_random(5);
  const Image a = render(kernel);
  const Image b = render(kernel);
  seed_patch_random(5);
  EXPECT_TRUE(test::images_near(render(kernel), a, 0.0f));
  EXPECT_TRUE(test::images_near(render(kernel), b, 0.0f));
  seed_patch_random(6);
  EXPECT_FALSE(test::images_near(render(kernel), a, 1e-4f));
}

// Several render threads, each with its own kernel and frames, while the film damage page empties
// the texture cache: under the thread sanitizer nothing races.
TEST_F(FilmDamageKernelTest, RenderThreadsRaceNothing) {
  const State state = damaged(8.0f);
  State frozen = state;
  frozen.film_damage.freeze = true;
  std::vector<std::thread> threads;
  std::vector<int> drawn(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      FilmDamageKernel kernel(queue, t % 2 ? frozen : state, nullptr, nullptr, t == 0);
      const auto source = upload(frame);
      for (int i = 0; i < 3; ++i) {
        const auto destination = test::texture(queue, frame.width, frame.height);
        kernel.process(source, destination);
        drawn[static_cast<std::size_t>(t)] += changed(download(destination)) > 0;
      }
    });
  threads.emplace_back([] {
    for (int i = 0; i < 20; ++i) {
      clear_patch_cache();
      std::this_thread::yield();
    }
  });
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(drawn[static_cast<std::size_t>(t)], 3) << "thread " << t;
}

}  // namespace
}  // namespace lumidrex
