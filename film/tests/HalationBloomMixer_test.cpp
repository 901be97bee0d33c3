/*
 * Checks the mixer that joins halation and bloom against the two effects rendered on their own.
 * The fixture fills one State with strong settings for both, and each test copies or edits it
 * before building kernels on the shared queue. The enabled flags and mask views decide which sum,
 * difference or maximum of source, halation and added light is expected, and the pixels must match
 * exactly. The other tests cover the visible-frame mask, the return of pooled textures, and the
 * mask views that the mixer imposes on its inner effects.
 */
#include "lumidrex/film/effects/HalationBloomMixer.h"

#include "StageCapture.h"
#include "lumidrex/film/effects/Bloom.h"
#include "lumidrex/film/effects/Halation.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {

using test::Image;

class HalationBloomMixerTest : public test::FilmKernelTest {
 protected:
  void SetUp() override {
    FilmKernelTest::SetUp();
    auto& h = look.halation_options;
    h.basic_size = 36;
    h.local_diffusion.value = 40;
    h.blue_compensation.value = 60;  // lowers blue under the glow: negative in the mixer's mask view
    look.bloom_options.basic_size = 36;
    look.bloom_options.falloff.value = 60;
  }

  State look;
  const Image source = test::highlights_image(48, 36);
};

// Every combination of the two enabled flags and the two mask views against the halation
// result H (mask view off) and the bloom's added light G (mask view on), rendered apart.
TEST_F(HalationBloomMixerTest, NineRowsAgainstSeparateHalationAndBloom) {
  // H already holds source plus glow, while G holds only the light that bloom adds. That is why
  // the table below can write h + g without counting the source twice.
  State apart = look;
  apart.halation_options.mask_view.mode = false;
  apart.bloom_options.mask_view.mode = true;
  HalationKernel halation(queue, apart, nullptr, nullptr, true);
  const Image H = run(halation, source);
  FilmBloomKernel bloom(queue, apart, nullptr, nullptr, true);
  const Image G = run(bloom, source);

  bool negative = false;
  // The four low bits of row are the four flags, so 16 rows reach each combination. Row 5 is
  // binary 0101: halation on, bloom off, bloom view on, halation view off, which expects plain h.
  for (int row = 0; row < 16; ++row) {
    const bool halation_on = row & 1, bloom_on = row & 2, bloom_view = row & 4, halation_view = row & 8;
    State state = look;
    state.halation_options.enabled = halation_on;
    state.bloom_options.enabled = bloom_on;
    state.bloom_options.mask_view.mode = bloom_view;
    state.halation_options.mask_view.mode = halation_view;
    HalationBloomMixer mixer(queue, state, nullptr, nullptr, true);
    const Image got = run(mixer, source);

    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
      const float c = source.pixels[i], h = H.pixels[i], g = G.pixels[i];
      float want = c;
      // Alpha comes from the source in each row, mask views included. With both effects off,
      // colour also falls through to the source value, whatever the views say.
      if (i % 4 == 3) want = c;
      else if (halation_on && bloom_on && !bloom_view) want = halation_view ? h - c : h + g;
      else if (halation_on && bloom_on) want = halation_view ? std::max(h - c, g) : g;
      else if (halation_on) want = halation_view ? h - c : h;
      else if (bloom_on) want = bloom_view ? g : c + g;
      // The comparison has no tolerance, so the order of the float operations matters: h + g here
      // must round as it does in the mixer.
      ASSERT_EQ(got.pixels[i], want) << "row " << row << " pixel " << i / 4 << " channel " << i % 4;
      negative |= got.pixels[i] < 0.0f;
    }
  }
  // Without one negative pixel, a mixer that clamps h - c at zero could pass the table above
  // unnoticed.
  EXPECT_TRUE(negative) << "the halation mask view subtracts the source without clamping";
}

// The visible-frame mask reaches both effects: where it is 0 neither adds light.
TEST_F(HalationBloomMixerTest, HandsTheVisibleFrameMaskToBothEffects) {
  look.halation_options.enabled = true;
  look.bloom_options.enabled = true;
  // The mask is black in columns 0 to 23 and white from 24 on; its alpha stays 1 throughout.
  Image half = test::constant_image(48, 36, 1.0f, 1.0f, 1.0f, 1.0f);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 24; ++x) std::fill_n(half.at(x, y), 3, 0.0f);
  HalationBloomMixer mixer(queue, look, nullptr, nullptr, true);
  const Image free = run(mixer, source);
  mixer.set_overscan_mask(upload(half));
  const Image masked = run(mixer, source);
  // Removing the mask has to restore the first result bit for bit, so no trace of it may stay in
  // the mixer or its effects.
  mixer.set_overscan_mask(nullptr);
  EXPECT_EQ(run(mixer, source).pixels, free.pixels);

  // Guards against an empty proof: the left half must glow without the mask, or equality with the
  // source would say nothing about it.
  bool glowed = false;
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 24; ++x)
      for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(masked.at(x, y)[c], source.at(x, y)[c]) << x << "," << y;
        glowed |= free.at(x, y)[c] != source.at(x, y)[c];
      }
  EXPECT_TRUE(glowed);
  // Next to the edge at column 24 the glow still includes light from the masked side. Equality
  // there shows that the mask scales the finished glow and does not darken what is blurred.
  for (int y = 0; y < 36; ++y)
    for (int x = 24; x < 48; ++x) ASSERT_EQ(masked.at(x, y)[0], free.at(x, y)[0]) << x << "," << y;
}

// The effect kernels and their results live for one frame; once warm, a frame leases only
// textures that the pool holds, and gives them back.
TEST_F(HalationBloomMixerTest, ResultsGoBackToThePoolAfterEachFrame) {
  look.halation_options.enabled = true;
  look.bloom_options.enabled = true;
  // A smoothness above zero brings the smoothing work into the frame as well, so its textures are
  // counted too.
  look.halation_options.smoothness.value = 30;
  const auto picture = upload(source);
  const auto destination = test::texture(queue, 48, 36);
  HalationBloomMixer mixer(queue, look, nullptr, nullptr, true);
  // The first frame may miss the pool and create textures. Only the second one, measured between
  // the two stats calls, has to run without a miss.
  mixer.process(picture, destination);
  const auto before = TexturePool::shared().stats();
  mixer.process(picture, destination);
  const auto after = TexturePool::shared().stats();
  EXPECT_EQ(after.misses, before.misses);
  // Equal lease counts mean that the second frame returned as many textures as it took; a kernel
  // that held on to one would raise the number.
  EXPECT_EQ(after.leased_items, before.leased_items);
}

TEST_F(HalationBloomMixerTest, KeepsTheUsersMaskViewsAndForcesTheEffectsOnes) {
  look.halation_options.mask_view.mode = true;
  look.bloom_options.mask_view.mode = false;
  // Built from a default State, so the values read below can only come from set_state.
  HalationBloomMixer mixer(queue, State{}, nullptr, nullptr, true);
  mixer.set_state(look);
  // get_state reports the views forced on the effects, the reverse of what look asks for: bloom
  // must deliver its added light alone, and halation its full picture. The table test shows that
  // the requested views still decide the output.
  EXPECT_TRUE(mixer.get_state().bloom_options.mask_view.mode);
  EXPECT_FALSE(mixer.get_state().halation_options.mask_view.mode);
  EXPECT_THROW(mixer.process(), std::runtime_error);  // no source
}

}  // namespace
}  // namespace lumidrex
