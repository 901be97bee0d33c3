// What every film kernel shares: the State copy and set_state, and the in-place rule.

#include "lumidrex/film/FilmKernel.h"

#include <functional>

#include "FilmKernelFixture.h"
#include "lumidrex/film/effects/FilmCompression.h"
#include "lumidrex/film/effects/GateWeave.h"
#include "lumidrex/film/effects/OutputBlend.h"
#include "lumidrex/film/effects/SourceBoost.h"
#include "lumidrex/film/effects/Vignette.h"
#include "lumidrex/film/effects/WhiteBalance.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {

using test::Image;

class FilmKernelBaseTest : public test::FilmKernelTest {};

TEST_F(FilmKernelBaseTest, SetStateCopiesTheWholeLook) {
  State state;
  state.input.wb.tint.value = 12.0f;
  WBKernel kernel(queue, state, nullptr, nullptr, true);
  EXPECT_EQ(kernel.get_state().input.wb.tint.value, 12.0f);
  state.input.wb.tint.value = -30.0f;
  EXPECT_EQ(kernel.get_state().input.wb.tint.value, 12.0f);  // a copy, not a reference
  FilmKernel& film_kernel = kernel;
  film_kernel.set_state(state);
  EXPECT_EQ(kernel.get_state().input.wb.tint.value, -30.0f);
}

// Per-pixel kernels read and write one texture directly; the others go through a scratch
// texture of the pool. Either way an in-place run equals a run into another texture.
TEST_F(FilmKernelBaseTest, InPlaceRunsEqualSeparateRuns) {
  State state;
  state.input.enabled = state.input.developer.enabled = true;
  state.input.developer.contrast.value = 30.0f;
  state.gate_weave.angle = 0.1f;
  state.gate_weave.scale = 0.9f;
  const Image source = test::ramp_image(20, 12);
  const auto blend_source = upload(test::ramp_image(20, 12, 1.0f, 0.0f));
  const struct {
    std::shared_ptr<FilmKernel> kernel;
    bool per_pixel;
  } cases[] = {
      {std::make_shared<SourceBoost>(queue, state, nullptr, nullptr, true), true},
      {std::make_shared<WBKernel>(queue, state, nullptr, nullptr, true), true},
      {std::make_shared<FilmCompression>(queue, state, nullptr, nullptr, true), true},
      {std::make_shared<OutputBlendKernel>(queue, state, blend_source, nullptr, nullptr, true), true},
      {std::make_shared<VignetteKernel>(queue, state, nullptr, nullptr, true), true},
      {std::make_shared<GateWeaveKernel>(queue, state, nullptr, nullptr, true), false},
  };
  for (const auto& c : cases) {
    const std::string name = c.kernel->get_kernel_name();
    EXPECT_EQ(c.kernel->get_reads_own_texel_only(), c.per_pixel) << name;
    const Image apart = run(*c.kernel, source);
    const auto texture = upload(source);
    const auto before = TexturePool::shared().stats();
    c.kernel->process(texture, texture);
    const auto after = TexturePool::shared().stats();
    EXPECT_EQ(download(texture).pixels, apart.pixels) << name;
    EXPECT_EQ(after.hits + after.misses - before.hits - before.misses, c.per_pixel ? 0u : 1u) << name;
  }
}

}  // namespace
}  // namespace lumidrex
