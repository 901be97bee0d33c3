/*
 * Checks how PatchKernel turns a patch state into a number of patches, splits that number into
 * stages, and draws the stages one after another. The plan tests call static functions only; the
 * others render the "dust" bundle into textures and look at the inverse budget or the pixels.
 */
#include "lumidrex/framework/damage/PatchKernel.h"

#include "FilmKernelFixture.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/framework/damage/PatchRepository.h"

namespace lumidrex {
namespace {

using Stage = PatchKernel::Stage;
using test::Image;

// A stage holds the kernel's name, its first patch and its patch count. Each stage starts where
// the one before ended, so 14 patches give starts 0, 6 and 12 with counts 6, 6 and 2.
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

// The product is truncated, not rounded: 12.9 x 0.5 = 6.45 gives 6. Frozen, the factor is left out
// and 12.9 gives 12. A negative amount gives 0 and does not wrap in the unsigned result.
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

class PatchKernelTest : public test::FilmKernelTest {
 protected:
  static constexpr int kW = 160, kH = 90;

  // Works on a copy of the bundle's own state, so the values set here do not carry over to the
  // next test.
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
  // The budget falls by one for each patch drawn and is neither reset for the second stage nor
  // held at zero, so it ends at 3 - 7 = -4.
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
  // Both runs draw random patches, so the same seed is set before each; only the source texture
  // then differs between them. An amount of 15 needs three stages, enough for the later ones to
  // read what the earlier ones wrote.
  seed_patch_random(21);
  PatchKernel(queue, dust(15.0f, 30.0f), bundle(), {}, upload(frame), destination, false).process();
  const Image apart = download(destination);
  // Without this check the comparison below would also pass if neither run drew anything.
  EXPECT_FALSE(test::images_near(apart, frame, 1e-4f)) << "patches are drawn";

  const auto texture = upload(frame);
  seed_patch_random(21);
  PatchKernel(queue, dust(15.0f, 30.0f), bundle(), {}, texture, texture, false).process();
  EXPECT_TRUE(test::images_near(download(texture), apart, 0.0f));
}

TEST_F(PatchKernelTest, NothingToDrawCopiesTheSource) {
  const Image frame = test::ramp_image(kW, kH);
  // Two ways to have nothing to draw: an amount of 0 with a bundle, and an amount of 10 without
  // one. The tolerance of 0 asks for an exact copy.
  for (const auto& [amount, images] : std::vector<std::pair<float, std::shared_ptr<PatchBundle>>>{
           {0.0f, bundle()}, {10.0f, nullptr}}) {
    const auto destination = test::texture(queue, kW, kH);
    PatchKernel(queue, dust(amount), images, {}, upload(frame), destination, true).process();
    EXPECT_TRUE(test::images_near(download(destination), frame, 0.0f)) << amount;
  }
}

}  // namespace
}  // namespace lumidrex
