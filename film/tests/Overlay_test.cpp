/*
 * Checks that an overlay is scaled to fit a frame, centred, optionally mirrored and blended over
 * the source. Whole frames are compared with a numpy script, while fitted sizes, offsets and
 * mirrored reads are checked against figures worked out by hand. The fit depends on the kernel's
 * current overlay and destination size, so two tests read it without a launch. With no fitted
 * overlay the source is copied, neither clamped nor made opaque.
 */
#include "lumidrex/film/effects/Overlay.h"

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

// The options of one kernel, given by position: {0.5f, false, false} is half opacity without
// mirroring.
struct Look {
  float opacity;
  bool h_flip, v_flip;
};

class OverlayTest : public test::FilmKernelTest {
 protected:
  // One kernel per look at w x h, all compared with one reference call.
  ::testing::AssertionResult matches_numpy(const std::vector<Look>& looks, const Image& source, const Image& overlay,
                                           int w, int h) const {
    nlohmann::json params = nlohmann::json::array();
    for (const Look& l : looks) params.push_back({{"opacity", l.opacity}, {"h_flip", l.h_flip}, {"v_flip", l.v_flip}});
    const Image want = test::reference("Overlay_reference.py", params, {source, overlay}, w, h);
    // The script returns the frames of all looks one after another, in the order of params. At
    // 24x14 a frame is 24 x 14 x 4 = 1344 floats, so the fourth look starts at float 4032.
    const std::size_t slice = static_cast<std::size_t>(w) * h * 4;
    const auto image = upload(overlay);
    for (std::size_t i = 0; i < looks.size(); ++i) {
      OverlayKernel kernel(queue, nullptr, nullptr, image, {looks[i].opacity, looks[i].h_flip, looks[i].v_flip}, 1,
                           true);
      Image expected(w, h);
      std::copy_n(want.pixels.begin() + static_cast<std::ptrdiff_t>(i * slice), slice, expected.pixels.begin());
      auto result = test::images_near(run(kernel, source, w, h), expected, 2e-5f);
      // Stops at the first look that differs and names it, since the caller's own line covers
      // several looks.
      if (!result) return result << "\n  " << w << "x" << h << " with " << params[i].dump();
    }
    return ::testing::AssertionSuccess();
  }

  // No pixel data is passed: the test that uses these textures reads only sizes and offsets.
  std::shared_ptr<TextureHolder> half_texture(std::uint64_t w, std::uint64_t h) const {
    TextureDesc desc;
    desc.width = w;
    desc.height = h;
    desc.pixel_format = TextureDesc::PixelFormat::half_float;
    return TextureHolder::Make(queue, desc, nullptr);
  }
};

TEST_F(OverlayTest, FitsCentresFlipsAndCompositesAsNumpyDoes) {
  // Out of [0, 1] and half transparent: the launch clamps the whole frame with alpha 1.
  const Image source = test::ramp_image(24, 14, -0.2f, 1.3f);
  const Image overlay = test::ramp_image(10, 6, 1.0f, 0.0f);
  const std::vector<Look> looks = {{1, false, false}, {1, true, false}, {1, false, true}, {1, true, true}};
  // 24x14: the width floors to 23, so the offset is (0.5, 0) and the overlay sits at the left.
  EXPECT_TRUE(matches_numpy(looks, source, overlay, 24, 14));
  // Centred across (20x12 at x 5) and down (16x9 at y 5.5, truncated to 5).
  EXPECT_TRUE(matches_numpy(looks, source, overlay, 30, 12));
  // The scale is the smaller of 16/10 and 20/6, so the height is 6 x 1.6 = 9.6, floored to 9. The
  // third look adds part opacity.
  EXPECT_TRUE(matches_numpy({looks[0], looks[3], {0.5f, false, false}}, source, overlay, 16, 20));
}

TEST_F(OverlayTest, FitsTheLegendImageToFramesOfEveryShape) {
  struct Case {
    std::uint64_t w, h;
    std::uint64_t fitted_w, fitted_h;
    float x, y;
  };
  // The 1000x1000 frame floors the width to 999: the widths differ, so it is "centred" across.
  const std::vector<Case> cases = {
      {1920, 800, 1422, 800, 249.0f, 0.0f}, {1024, 1024, 1024, 576, 0.0f, 224.0f}, {1000, 1000, 999, 562, 0.5f, 0.0f}};
  // One kernel serves all the cases, so each set_destination must replace the fit before it. At
  // 1920x800 the scale is 800/2160: 3840 becomes 1422.2, floored to 1422, and x is (1920 - 1422) /
  // 2 = 249.
  OverlayKernel kernel(queue, nullptr, nullptr, half_texture(3840, 2160), {}, 1, true);
  for (const Case& c : cases) {
    kernel.set_destination(half_texture(c.w, c.h));
    const auto& fitted = kernel.get_fitted_overlay();
    ASSERT_TRUE(fitted) << c.w << "x" << c.h;
    EXPECT_EQ(fitted->get_width(), c.fitted_w) << c.w << "x" << c.h;
    EXPECT_EQ(fitted->get_height(), c.fitted_h) << c.w << "x" << c.h;
    EXPECT_EQ(kernel.get_offset()(0), c.x) << c.w << "x" << c.h;
    EXPECT_EQ(kernel.get_offset()(1), c.y) << c.w << "x" << c.h;
  }
}

TEST_F(OverlayTest, MirroredRowsAndColumnsReadSizeMinusTheIndex) {
  Image overlay = test::ramp_image(6, 5, 0.1f, 0.9f);
  // Alpha is the fourth float of each pixel. Opaque over black at scale 1, the output is the very
  // overlay texel that was read.
  for (std::size_t i = 3; i < overlay.pixels.size(); i += 4) overlay.pixels[i] = 1.0f;
  const Image black = test::constant_image(6, 5, 0, 0, 0, 1);
  for (const bool vertical : {false, true}) {
    OverlayKernel kernel(queue, nullptr, nullptr, upload(overlay), {1.0f, !vertical, vertical}, 1, true);
    const Image got = run(kernel, black);
    // The fitted texture is the yardstick, not the uploaded one, so any resampling in the fit
    // stays out of the comparison.
    const Image fitted = download(kernel.get_fitted_overlay());
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        // 0 reads the last row (or column), r reads size - r.
        const int fx = vertical ? x : (x == 0 ? 5 : 6 - x);
        // Columns 0 to 5 read 5, 5, 4, 3, 2, 1: the last is shown twice and column 0 not at all. A
        // plain mirror, size - 1 - index, would fail here.
        const int fy = vertical ? (y == 0 ? 4 : 5 - y) : y;
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(got.at(x, y)[c], fitted.at(fx, fy)[c], 1e-6f) << vertical << " " << x << "," << y;
      }
  }
}

TEST_F(OverlayTest, WithoutAFittedOverlayTheSourceIsCopiedAsItIs) {
  const Image source = test::ramp_image(8, 6, -0.2f, 1.3f);
  OverlayKernel empty(queue, nullptr, nullptr, nullptr, {}, 1, true);
  EXPECT_EQ(run(empty, source).pixels, source.pixels);
  // An overlay that floors to no rows at this frame size is not drawn either.
  OverlayKernel too_small(queue, nullptr, nullptr, upload(test::ramp_image(10, 6)), {}, 1, true);
  // Fitting 10x6 into 1x1 gives a scale of 0.1 and 0.6 rows, floored to 0.
  const Image pixel = test::constant_image(1, 1, 1.5f, -0.2f, 0.3f, 0.4f);
  EXPECT_EQ(run(too_small, pixel).pixels, pixel.pixels);
  EXPECT_FALSE(too_small.get_fitted_overlay());
  // In place: nothing to do.
  const auto texture = upload(source);
  empty.process(texture, texture);
  EXPECT_EQ(download(texture).pixels, source.pixels);
}

TEST_F(OverlayTest, InPlaceGivesWhatASeparateDestinationGets) {
  const Image source = test::ramp_image(12, 8, -0.2f, 1.3f);
  OverlayKernel kernel(queue, nullptr, nullptr, upload(test::ramp_image(6, 5, 1.0f, 0.0f)), {1.0f, true, false}, 1,
                       true);
  // The overlay fits to 9x8 here, so 3 of the 12 columns stay uncovered and are compared as well.
  const Image apart = run(kernel, source);
  const auto texture = upload(source);
  kernel.process(texture, texture);
  EXPECT_EQ(download(texture).pixels, apart.pixels);
}

TEST_F(OverlayTest, RefitsOnlyForANewOverlayOrFrameSize) {
  const auto image = upload(test::ramp_image(6, 4));
  OverlayKernel kernel(queue, nullptr, upload(test::ramp_image(12, 8)), image, {}, 1, true);
  // This copy keeps the texture alive, so a later fit cannot turn up at the same address and pass
  // for it.
  const auto first = kernel.get_fitted_overlay();
  ASSERT_TRUE(first);
  kernel.set_overlay(image);
  kernel.set_destination(upload(test::ramp_image(12, 8)));
  EXPECT_EQ(kernel.get_fitted_overlay(), first);
  kernel.set_destination(upload(test::ramp_image(9, 8)));
  const auto second = kernel.get_fitted_overlay();
  EXPECT_EQ(second->get_width(), 9u);
  // Same size and contents, but another texture: that alone must bring a new fit.
  kernel.set_overlay(upload(test::ramp_image(6, 4)));
  EXPECT_NE(kernel.get_fitted_overlay(), second);
  kernel.set_overlay(nullptr);
  EXPECT_FALSE(kernel.get_fitted_overlay());
}

}  // namespace
}  // namespace lumidrex
