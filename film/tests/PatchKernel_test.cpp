#include "lumidrex/film/damage/PatchKernel.h"

#include <fstream>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <set>

#include "../src/damage/PatchDraw.h"
#include "FilmKernelFixture.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/film/damage/PatchRepository.h"

namespace lumidrex {
namespace {

using Stage = PatchKernel::Stage;
using test::Image;

struct WarpMatrixIdentity {
  bool operator()(const QVRT_WarpMatrix& w) const {
    return std::equal(w.m, w.m + 9, std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}.begin());
  }
};

TEST(PatchKernelPlanTest, SixPatchesPerStageThenTheRest) {
  EXPECT_EQ(PatchKernel::stage_plan(5), (std::vector<Stage>{{"kernel_lumidrex_patch05_overlay", 0, 5}}));
  EXPECT_EQ(PatchKernel::stage_plan(6), (std::vector<Stage>{{"kernel_lumidrex_patch06_overlay", 0, 6}}));
  EXPECT_EQ(PatchKernel::stage_plan(7), (std::vector<Stage>{{"kernel_lumidrex_patch06_overlay", 0, 6},
                                                            {"kernel_lumidrex_patch01_overlay", 6, 1}}));
  EXPECT_EQ(PatchKernel::stage_plan(14), (std::vector<Stage>{{"kernel_lumidrex_patch06_overlay", 0, 6},
                                                             {"kernel_lumidrex_patch06_overlay", 6, 6},
                                                             {"kernel_lumidrex_patch02_overlay", 12, 2}}));
  EXPECT_TRUE(PatchKernel::stage_plan(0).empty());
}

TEST(PatchKernelPlanTest, CountIsTheAmountTimesItsFactorUnlessFrozen) {
  states::PatchState state;
  state.amount.value = 12.9f;
  state.type_params.amount_factor = 0.5f;
  EXPECT_EQ(PatchKernel::patch_count(state, false), 6u);
  EXPECT_EQ(PatchKernel::patch_count(state, true), 12u);
  state.type_params.amount_factor = 0.07f;  // 0.903
  EXPECT_EQ(PatchKernel::patch_count(state, false), 0u);
  state.amount.value = -3.0f;
  EXPECT_EQ(PatchKernel::patch_count(state, true), 0u);
}

// With the count jittered, n = 12 gives every count from 2 to 12 and n = 4 every one from 0 to
// 4; frozen, or without jitter, the count is n.
TEST(PatchKernelPlanTest, JitteredCountsReachTenBelowTheAmount) {
  states::PatchState state;
  PatchKernel::Options jitter;
  jitter.amount_jitter = true;
  for (const auto& [amount, low] : {std::pair{12.0f, 2u}, std::pair{4.0f, 0u}}) {
    state.amount.value = amount;
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 400; ++i) seen.insert(PatchKernel::frame_count(state, jitter));
    EXPECT_EQ(*seen.begin(), low) << amount;
    EXPECT_EQ(*seen.rbegin(), static_cast<std::uint64_t>(amount)) << amount;
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(amount) - low + 1) << amount;
  }
  state.type_params.amount_factor = 0.5f;
  PatchKernel::Options frozen = jitter;
  frozen.freeze = true;
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(PatchKernel::frame_count(state, frozen), 4u);
    EXPECT_EQ(PatchKernel::frame_count(state, {}), 2u);
  }
}

// negative_balance at its maximum with n = 4: a budget of 4, decremented before each draw, so
// the first three patches darken and the fourth lightens.
TEST(PatchDrawTest, TheFirstDrawsWithinTheBudgetAreInverse) {
  states::PatchState dust;
  std::int32_t budget = 4;
  std::vector<std::uint32_t> inverse;
  for (int i = 0; i < 5; ++i) inverse.push_back(impl::draw_patch(dust, budget).inverse);
  EXPECT_EQ(inverse, (std::vector<std::uint32_t>{1, 1, 1, 0, 0}));
}

// Scratches from the repository neither rotate nor warp; a record with the default switches (as
// one read from a preset list) does both. Both scale components vary within 0.4 .. 1 of the scale.
TEST(PatchDrawTest, RepositoryScratchesStayUpright) {
  const states::PatchState scratches = find_by_id(patch_repository(), fnv1a64("scratches"))->get_state();
  states::PatchState switched_on = scratches;
  switched_on.type_params = states::PatchState::TypeParams{};
  const WarpMatrixIdentity identity;
  int turned = 0, warped = 0, unequal = 0;
  for (int i = 0; i < 20; ++i) {
    std::int32_t budget = 0;
    const patch_params_t upright = impl::draw_patch(scratches, budget);
    EXPECT_EQ(upright.angle, 0.0f);
    EXPECT_TRUE(identity(upright.warp));
    for (const float s : {upright.scale.x, upright.scale.y}) {
      EXPECT_GE(s, 0.4f * 0.2f);
      EXPECT_LT(s, 0.2f);
    }
    unequal += upright.scale.x != upright.scale.y;
    const patch_params_t free = impl::draw_patch(switched_on, budget);
    turned += free.angle != 0.0f;
    warped += !identity(free.warp);
  }
  EXPECT_GT(unequal, 0);
  EXPECT_EQ(turned, 20);
  EXPECT_EQ(warped, 20);
}

// Patch images are drawn for frames 3840 wide: the fit scales by the frame's larger side over that.
TEST(PatchDrawTest, TheFitScalesByTheFrameOverTheReferenceWidth) {
  const states::PatchState dust;
  for (const auto& [w, h, factor] : {std::tuple{1920u, 1080u, 0.5f}, std::tuple{3840u, 2160u, 1.0f},
                                     std::tuple{4096u, 2160u, 4096.0f / 3840.0f}, std::tuple{1080u, 1920u, 0.5f}}) {
    patch_params_t params{};
    params.position = {0.25f, 0.75f};
    params.scale = {1.0f, 0.5f};
    impl::fit_patch(params, dust, w, h);
    EXPECT_FLOAT_EQ(params.viewport_scale, factor) << w << "x" << h;
    EXPECT_FLOAT_EQ(params.scale.x, factor);
    EXPECT_FLOAT_EQ(params.scale.y, 0.5f * factor);
    EXPECT_EQ(params.position.x, 0.25f);
    EXPECT_EQ(params.position.y, 0.75f);
  }
}

class PatchKernelTest : public test::FilmKernelTest {
 protected:
  static constexpr int kW = 160, kH = 90;

  static states::PatchState dust(float amount, float negative_balance = 0.0f) {
    auto state = bundle()->get_state();
    state.amount.value = amount;
    state.negative_balance.value = negative_balance;
    return state;
  }
  static const std::shared_ptr<PatchBundle>& bundle() { return find_by_id(patch_repository(), fnv1a64("dust")); }
};

// negative_balance 100 (mapped 1) with n = 4: a budget of 4, so three inverse draws. Seven
// patches draw seven times over two stages, one budget.
TEST_F(PatchKernelTest, InverseBudgetCountsDownOverEveryStage) {
  const auto source = upload(test::constant_image(kW, kH, 0.5f, 0.5f, 0.5f, 1.0f));
  const auto destination = test::texture(queue, kW, kH);
  PatchKernel four(queue, dust(4.0f, 100.0f), bundle(), {}, source, destination, true);
  EXPECT_EQ(four.inverse_budget(), 4);
  four.process();
  EXPECT_EQ(four.inverse_budget(), 0);
  PatchKernel seven(queue, dust(7.0f, 50.0f), bundle(), {}, source, destination, true);
  EXPECT_EQ(seven.inverse_budget(), 3);  // 0.5 x 7 truncated
  seven.process();
  EXPECT_EQ(seven.inverse_budget(), 3 - 7);
}

// Later stages read the destination they write; drawn in place (source and destination one
// texture) the frame comes out as drawn from a separate source.
TEST_F(PatchKernelTest, InPlaceStagesDrawAsFromASeparateSource) {
  const Image frame = test::ramp_image(kW, kH, 0.0f, 0.6f);
  const auto destination = test::texture(queue, kW, kH);
  seed_patch_random(21);
  PatchKernel(queue, dust(15.0f, 30.0f), bundle(), {}, upload(frame), destination, false).process();
  const Image apart = download(destination);
  EXPECT_FALSE(test::images_near(apart, frame, 1e-4f)) << "patches are drawn";

  const auto texture = upload(frame);
  seed_patch_random(21);
  PatchKernel(queue, dust(15.0f, 30.0f), bundle(), {}, texture, texture, false).process();
  EXPECT_TRUE(test::images_near(download(texture), apart, 0.0f));
}

// Two areas of two images each (16 x 16, and one 32 x 32 image repeated), six patches: one stage
// stocks. With the size balance 1 both areas weigh 1: quotas of floor(6 x 6 / 12) = 3, capped at
// the two images each area has; with 0.5 the weights 1 and 0.5 give quotas 4 and 2, capped at 2
// and 2; with 0 only the first area is used.
TEST_F(PatchKernelTest, AreasStockNoMoreSlotsThanTheyHaveImages) {
  const auto png = [](int size, int grey) {
    std::vector<std::uint8_t> bytes;
    cv::imencode(".png", cv::Mat(size, size, CV_8UC3, cv::Scalar::all(grey)), bytes);
    return bytes;
  };
  states::PatchState specks;
  specks.id = "synthetic_specks";
  specks.amount.value = 6.0f;
  const ImageSet images = make_image_set({png(16, 100), png(16, 150), png(32, 200)});
  const auto two_areas = std::make_shared<PatchBundle>(specks, images, 0, std::vector<std::int32_t>{0, 1});
  ASSERT_EQ(two_areas->get_count(256), 2u);
  ASSERT_EQ(two_areas->get_count(1024), 2u);
  const auto source = upload(test::constant_image(kW, kH, 0.2f, 0.2f, 0.2f, 1.0f));
  for (const auto& [balance, stocked] : {std::pair{100.0f, 4u}, std::pair{50.0f, 4u}, std::pair{0.0f, 2u}}) {
    specks.size_balance.value = balance;
    PatchKernel kernel(queue, specks, two_areas, {}, source, test::texture(queue, kW, kH), true);
    kernel.process();
    EXPECT_EQ(kernel.stocked_textures(), stocked) << "size balance " << balance;
  }
}

// Images whose header reads but whose pixels do not decode join the bundle; drawing them is
// logged by the texture cache and by the stage, no slot is stocked, and the frame stays as it was.
TEST_F(PatchKernelTest, ImagesThatDoNotDecodeAreLoggedAndDrawNothing) {
  std::vector<std::uint8_t> cut;
  cv::imencode(".png", cv::Mat(16, 16, CV_8UC3, cv::Scalar::all(200)), cut);
  cut.resize(33);  // the signature and the header chunk, no pixel data
  states::PatchState specks;
  specks.id = "synthetic_undecodable_specks";
  specks.amount.value = 3.0f;
  const ImageSet images = make_image_set({cut});
  const auto broken = std::make_shared<PatchBundle>(specks, images, 0, std::vector<std::int32_t>{0, 1});
  ASSERT_EQ(broken->get_count(256), 1u);

  const auto log_text = [] {
    std::ifstream in(log_path());
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::size_t before = log_text().size();
  const Image frame = test::ramp_image(kW, kH);
  const auto destination = test::texture(queue, kW, kH);
  PatchKernel kernel(queue, specks, broken, {}, upload(frame), destination, true);
  kernel.process();
  EXPECT_EQ(kernel.stocked_textures(), 0u);
  EXPECT_TRUE(test::images_near(download(destination), frame, 0.0f));
  const std::string logged = log_text().substr(before);
  EXPECT_NE(logged.find(" **** patch_cache PATCH cache error: image buffer is not VALID. message = "), std::string::npos);
  EXPECT_NE(logged.find("PatchNxKernel error: patch texture size: 256 with index: 0 is null"), std::string::npos);
}

// Stages that fail (here: no destination to write) are logged, full ones and the last one each
// with their own text, and the next stage still runs; so is the copy after them: nothing is thrown.
TEST_F(PatchKernelTest, FailuresAreLoggedNeverThrown) {
  const auto log_text = [] {
    std::ifstream in(log_path());
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::size_t before = log_text().size();
  const Image frame = test::ramp_image(kW, kH);
  EXPECT_NO_THROW(PatchKernel(queue, dust(13.0f), bundle(), {}, upload(frame), nullptr, true).process());
  const std::string logged = log_text().substr(before);
  const std::string full = "PatchKernel one_stage_kernel_name: kernel_lumidrex_patch06_overlay, error: ";
  const auto first = logged.find(full);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(logged.find(full, first + 1), std::string::npos) << "the second full stage ran and failed too";
  EXPECT_NE(logged.find("PatchKernel kernel_name: kernel_lumidrex_patch01_overlay kernel_number = 1 error: "),
            std::string::npos);
  EXPECT_NE(logged.find("PatchKernel kernel_lumidrex_pass error: "), std::string::npos);

  // Nothing to draw: the copy alone, which fails the same way.
  EXPECT_NO_THROW(PatchKernel(queue, dust(0.0f), bundle(), {}, upload(frame), nullptr, true).process());
}

// The types drawn one after another as the film damage draws them (the first from the frame,
// the later ones in place), with the stages drawn in place over their patches' boxes (after a
// copy of the frame) and over the whole frame: the same seeded frame to the bit, with and
// without a mask, at sizes whose boxes reach past the frame's edges.
TEST_F(PatchKernelTest, InPlaceBoxesDrawAsTheWholeFrame) {
  struct Case {
    int width, height;
    std::vector<std::string> types;
    float amount;
    bool masked;
  };
  const std::vector<Case> cases = {
      {1281, 721, {"dust"}, 20.0f, false},
      {1281, 721, {"dust", "hairs", "scratches"}, 13.0f, true},
      {1920, 1080, {"hairs"}, 8.0f, true},
      {1920, 1080, {"scratches", "dust", "hairs"}, 7.0f, false},
      {1920, 1080, {"hairs", "scratches", "dust"}, 30.0f, true},
  };
  for (const Case& c : cases) {
    const Image frame = test::ramp_image(c.width, c.height, 0.05f, 0.7f);
    PatchKernel::Options options;
    if (c.masked) options.damage_mask = upload(test::ramp_image(c.width, c.height, -0.5f, 1.5f));
    const auto draw = [&](bool boxes) {
      const auto source = upload(frame);
      const auto destination = test::texture(queue, c.width, c.height);
      seed_patch_random(31);
      std::shared_ptr<TextureHolder> current = source;
      for (const std::string& id : c.types) {
        const auto& images = find_by_id(patch_repository(), fnv1a64(id));
        auto state = images->get_state();
        state.amount.value = c.amount;
        state.negative_balance.value = 30.0f;
        PatchKernel kernel(queue, state, images, options, current, destination, true);
        kernel.set_in_place_boxes(boxes);
        kernel.process();
        current = destination;
      }
      return download(destination);
    };
    const Image boxed = draw(true);
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.types.front();
    EXPECT_FALSE(test::images_near(boxed, frame, 1e-3f)) << name << ": patches are drawn";
    EXPECT_TRUE(test::images_near(boxed, draw(false), 0.0f)) << name;
  }
}

// Solid squares 24 to 60 pixels wide in a frame of 160 x 90, six to a stage, seeded: consecutive
// patches overlap, so their boxes share drawn pixels. Drawn in place over the boxes, each such pixel gets
// every patch of the stage once, as over the whole frame: to the bit.
TEST_F(PatchKernelTest, InPlaceBoxesDrawPixelsOfOverlappingBoxesOnce) {
  std::vector<std::uint8_t> square;
  cv::imencode(".png", cv::Mat(1440, 1440, CV_8UC3, cv::Scalar::all(160)), square);
  states::PatchState squares;
  squares.id = "synthetic_overlapping_squares";
  squares.amount.value = 12.0f;
  squares.negative_balance.value = 30.0f;
  squares.type_params.random_rotation = squares.type_params.random_warp = false;
  const auto bundle = std::make_shared<PatchBundle>(squares, make_image_set({square}), 0, std::vector<std::int32_t>{0, 1});
  const Image frame = test::ramp_image(kW, kH, 0.05f, 0.6f);
  const auto draw = [&](bool boxes) {
    const auto destination = test::texture(queue, kW, kH);
    seed_patch_random(47);
    PatchKernel kernel(queue, squares, bundle, {}, upload(frame), destination, true);
    kernel.set_in_place_boxes(boxes);
    kernel.process();
    return download(destination);
  };
  const Image boxed = draw(true);
  EXPECT_FALSE(test::images_near(boxed, frame, 1e-3f)) << "patches are drawn";
  EXPECT_TRUE(test::images_near(boxed, draw(false), 0.0f));
}

TEST_F(PatchKernelTest, NothingToDrawCopiesTheSource) {
  const Image frame = test::ramp_image(kW, kH);
  for (const auto& [amount, images] : std::vector<std::pair<float, std::shared_ptr<PatchBundle>>>{
           {0.0f, bundle()}, {10.0f, nullptr}}) {
    const auto destination = test::texture(queue, kW, kH);
    PatchKernel(queue, dust(amount), images, {}, upload(frame), destination, true).process();
    EXPECT_TRUE(test::images_near(download(destination), frame, 0.0f)) << amount;
  }
}

}  // namespace
}  // namespace lumidrex
