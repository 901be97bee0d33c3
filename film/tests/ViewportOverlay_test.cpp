#include "lumidrex/film/effects/ViewportOverlay.h"

#include "GateTestSupport.h"

namespace lumidrex {
namespace {

using test::Image;

class ViewportOverlayTest : public test::FilmKernelTest {
 protected:
  Image run(const Image& overlay, int width, int height, const math::float2& offset) const {
    const auto destination = test::texture(queue, static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    ViewportOverlayKernel kernel(queue, destination, destination, upload(overlay), offset, true);
    kernel.process();
    return download(destination);
  }

  // Overlay pixel c as the kernel shows it: the mean of texel c and its left, upper and
  // upper-left neighbours (the edge texel itself beyond the edge), over black by that alpha.
  static std::array<float, 4> shown(const Image& overlay, int cx, int cy) {
    std::array<float, 4> mean{};
    for (const int y : {std::max(cy - 1, 0), cy})
      for (const int x : {std::max(cx - 1, 0), cx})
        for (int c = 0; c < 4; ++c) mean[static_cast<std::size_t>(c)] += overlay.at(x, y)[c] / 4.0f;
    const std::array<float, 4> black = {0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> out{};
    for (std::size_t c = 0; c < 4; ++c) out[c] = black[c] + (mean[c] - black[c]) * mean[3];
    return out;
  }
};

// A 200 x 100 overlay at (100, 50) in a 400 x 200 frame, at a tenth of the size.
TEST_F(ViewportOverlayTest, PlacesTheOverlayAndPaintsTheRestRed) {
  const Image overlay = test::random_image(20, 10, 3, 0.2f, 1.0f);
  for (const auto& offset : {math::float2{10.0f, 5.0f}, math::float2{10.7f, 5.9f}}) {
    const Image got = run(overlay, 40, 20, offset);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 10 && x < 30 && y >= 5 && y < 15;
        const auto want = inside ? shown(overlay, x - 10, y - 5) : std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f};
        for (int c = 0; c < 4; ++c)
          ASSERT_NEAR(got.at(x, y)[c], want[static_cast<std::size_t>(c)], 2e-5f) << x << ", " << y << " channel " << c;
      }
    }
  }
}

TEST_F(ViewportOverlayTest, SameSizeAtOffsetZeroHasNoRed) {
  const Image overlay = test::random_image(9, 7, 4);
  for (const auto& offset : {math::float2{0.0f, 0.0f}, math::float2{-0.5f, -0.5f}}) {
    const Image got = run(overlay, 9, 7, offset);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x)
        for (int c = 0; c < 4; ++c)
          ASSERT_NEAR(got.at(x, y)[c], shown(overlay, x, y)[static_cast<std::size_t>(c)], 2e-5f) << x << ", " << y;
  }
}

}  // namespace
}  // namespace lumidrex
