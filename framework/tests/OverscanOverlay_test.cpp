/*
 * Draws small random overlays over random sources with OverscanOverlayKernel and checks their
 * placement, tiling and blending. One test works out the expected rows by hand, another compares
 * whole images with a numpy script, and the last reads back the centring offset after launches of
 * different sizes. They all go through one helper that uploads both images and downloads the
 * result.
 */
#include "lumidrex/framework/gate/OverscanOverlay.h"

#include <algorithm>

#include "GateTestSupport.h"

namespace lumidrex {
namespace {

using test::Image;

class OverscanOverlayTest : public test::QueueFixture {
 protected:
  // The overlay is set before process(), so each call draws with the overlay it was given and one
  // kernel can be run again at other sizes.
  Image run(OverscanOverlayKernel& kernel, const Image& source, const Image& overlay, int width, int height) const {
    const auto destination = test::texture(queue, static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    kernel.set_overlay(test::upload(queue, overlay));
    kernel.process(test::upload(queue, source), destination);
    return test::download(destination);
  }
};

// An overlay 2000 rows high centred on 2160 rows, at a fortieth of the size: 50 rows on 54,
// offset 2. Rows 0 and 1 show overlay rows 48 and 49 over source rows 50 and 51; rows 52 and
// 53 show overlay rows 0 and 1 over source rows 2 and 3.
TEST_F(OverscanOverlayTest, ShorterOverlaysTileVertically) {
  const Image source = test::random_image(5, 54, 11);
  Image overlay = test::random_image(5, 50, 12);
  // Alpha rises from 0.25 in row 0 to 0.74 in row 49, so both layers contribute to every blend and
  // each overlay row has its own mix.
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 5; ++x) overlay.at(x, y)[3] = 0.25f + 0.01f * static_cast<float>(y);
  OverscanOverlayKernel kernel(queue, nullptr, nullptr, nullptr, {1.0f, false, false}, true);
  const Image got = run(kernel, source, overlay, 5, 54);
  EXPECT_EQ(kernel.get_offset()(1), 2.0f);

  // At opacity 1 the expected colour is the source moved towards the overlay by the overlay's
  // alpha, then clamped. The output alpha must be exactly 1 although the source's alpha is random.
  const auto expect_row = [&](int row, int overlay_row, int source_row) {
    for (int x = 0; x < 5; ++x) {
      const float* o = overlay.at(x, overlay_row);
      const float* s = source.at(x, source_row);
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got.at(x, row)[c], std::clamp(s[c] + (o[c] - s[c]) * o[3], 0.0f, 1.0f), 2e-6f)
            << "row " << row << " column " << x << " channel " << c;
      EXPECT_EQ(got.at(x, row)[3], 1.0f);
    }
  };
  expect_row(0, 48, 50);
  expect_row(1, 49, 51);
  // The middle rows show the overlay once over the unshifted source: row 10 has overlay row 8 over
  // source row 10.
  for (int y = 2; y < 52; ++y) expect_row(y, y - 2, y);
  expect_row(52, 0, 2);
  expect_row(53, 1, 3);
}

TEST_F(OverscanOverlayTest, MatchesNumpy) {
  struct Case {
    int ow, oh, w, h;
    OverscanOverlayKernel::Options options;
  };
  const std::vector<Case> cases = {
      {12, 10, 12, 10, {1.0f, false, false}},  // same size: offset 0
      {8, 10, 13, 10, {1.0f, false, false}},   // narrower: black base and mirrored reads beside it
      {12, 7, 12, 10, {1.0f, true, false}},    // mirrored left to right, odd margins
      {9, 4, 12, 15, {0.6f, false, true}},     // much shorter: several tiles, half opacity
      {12, 6, 12, 10, {0.0f, true, true}},     // opacity 0 keeps the base
  };
  for (const auto& c : cases) {
    const Image source = test::random_image(c.w, c.h, 21);
    const Image overlay = test::random_image(c.ow, c.oh, 22);
    OverscanOverlayKernel kernel(queue, nullptr, nullptr, nullptr, c.options, true);
    const Image got = run(kernel, source, overlay, c.w, c.h);
    const nlohmann::json params = {
        {"opacity", c.options.opacity}, {"h_flip", c.options.is_h_flipped}, {"v_flip", c.options.is_v_flipped}};
    EXPECT_TRUE(test::images_near(got, test::reference("OverscanOverlay_reference.py", params, {source, overlay}, c.w, c.h),
                                  2e-5f))
        << c.ow << "x" << c.oh << " on " << c.w << "x" << c.h;
  }
}

// One kernel serves both launches, so an offset kept from the first would show. The offset is half
// the size difference with its fraction kept: (20 - 10) / 2 = 5 and (16 - 6) / 2 = 5, then (11 -
// 10) / 2 = 0.5 and (9 - 6) / 2 = 1.5.
TEST_F(OverscanOverlayTest, EachLaunchCentresOnItsOwnSizes) {
  OverscanOverlayKernel kernel(queue, nullptr, nullptr, nullptr, {1.0f, false, false}, true);
  run(kernel, test::random_image(20, 16, 1), test::random_image(10, 6, 2), 20, 16);
  EXPECT_EQ(kernel.get_offset()(0), 5.0f);
  EXPECT_EQ(kernel.get_offset()(1), 5.0f);
  run(kernel, test::random_image(11, 9, 1), test::random_image(10, 6, 2), 11, 9);
  EXPECT_EQ(kernel.get_offset()(0), 0.5f);
  EXPECT_EQ(kernel.get_offset()(1), 1.5f);
}

}  // namespace
}  // namespace lumidrex
