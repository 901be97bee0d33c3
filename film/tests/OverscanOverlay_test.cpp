#include "lumidrex/film/gate/OverscanOverlay.h"

#include <algorithm>

#include "GateTestSupport.h"

namespace lumidrex {
namespace {

using test::Image;

class OverscanOverlayTest : public test::FilmKernelTest {
 protected:
  Image run(OverscanOverlayKernel& kernel, const Image& source, const Image& overlay, int width, int height) const {
    const auto destination = test::texture(queue, static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    kernel.set_overlay(upload(overlay));
    kernel.process(upload(source), destination);
    return download(destination);
  }
};

// An overlay 2000 rows high centred on 2160 rows, at a fortieth of the size: 50 rows on 54,
// offset 2. Rows 0 and 1 show overlay rows 48 and 49 over source rows 50 and 51; rows 52 and
// 53 show overlay rows 0 and 1 over source rows 2 and 3.
TEST_F(OverscanOverlayTest, ShorterOverlaysTileVertically) {
  const Image source = test::random_image(5, 54, 11);
  Image overlay = test::random_image(5, 50, 12);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 5; ++x) overlay.at(x, y)[3] = 0.25f + 0.01f * static_cast<float>(y);
  OverscanOverlayKernel kernel(queue, nullptr, nullptr, nullptr, {1.0f, false, false}, true);
  const Image got = run(kernel, source, overlay, 5, 54);
  EXPECT_EQ(kernel.get_offset()(1), 2.0f);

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
  for (int y = 2; y < 52; ++y) expect_row(y, y - 2, y);
  expect_row(52, 0, 2);
  expect_row(53, 1, 3);
}

// On a 12 x 10 frame: an overlay of the same size (offset 0); a narrower one (black base and
// mirrored reads beside it); a shorter one, mirrored, with odd margins; one much shorter
// (several tiles) at part opacity; opacity 0, which keeps the base.
TEST_F(OverscanOverlayTest, MatchesNumpy) {
  struct Case {
    int ow, oh;
    OverscanOverlayKernel::Options options;
  };
  const std::vector<Case> cases = {{12, 10, {1.0f, false, false}},
                                   {8, 10, {1.0f, false, false}},
                                   {12, 7, {1.0f, true, false}},
                                   {9, 2, {0.6f, false, true}},
                                   {12, 6, {0.0f, true, true}}};
  const Image source = test::random_image(12, 10, 21);
  std::vector<Image> images = {source};
  std::vector<Image> got;
  nlohmann::json params = nlohmann::json::array();
  for (const auto& c : cases) {
    const Image overlay = test::random_image(c.ow, c.oh, 22 + static_cast<unsigned>(images.size()));
    OverscanOverlayKernel kernel(queue, nullptr, nullptr, nullptr, c.options, true);
    got.push_back(run(kernel, source, overlay, 12, 10));
    params.push_back({{"overlay", images.size()},
                      {"opacity", c.options.opacity},
                      {"h_flip", c.options.is_h_flipped},
                      {"v_flip", c.options.is_v_flipped}});
    images.push_back(overlay);
  }
  EXPECT_TRUE(test::images_near(test::stacked(got), test::reference("OverscanOverlay_reference.py", params, images, 12, 10),
                                2e-5f));
}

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
