/*
 * Checks how gate pieces and perforation strips are put together into a layer and a damage mask.
 * The first fixture launches the kernel directly on random pieces; the second goes through
 * OverscanAssembler, with pieces from the shared gate cache, and rebuilds the expected launch
 * record from the bundle and the user's settings. Both compare with the same numpy script, which
 * gets the pieces in a fixed order and returns one image of double height, the layer above and the
 * mask below. The last test runs the assembler from four threads at once.
 */
#include "lumidrex/film/gate/OverscanAssembler.h"

#include <thread>

#include "GateTestSupport.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/film/gate/GateCache.h"
#include "lumidrex/film/gate/GateRepository.h"
#include "lumidrex/gpu/Command.h"

namespace lumidrex {
namespace {

using test::Image;

class OverscanAssemblerTest : public test::FilmKernelTest {
 protected:
  // The layer above and the damage mask below, as the reference script writes them.
  Image launch(const std::vector<Image>& pieces, const overscan_params_t& params, int width, int height) const {
    // The order is fixed: gate left, right, top, bottom, then the left and right strips. Six
    // pieces are indexed below, so a shorter list would read past the end.
    std::vector<std::shared_ptr<TextureHolder>> t;
    for (const auto& piece : pieces) t.push_back(upload(piece));
    const auto layer = test::texture(queue, static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    OverscanAssembleKernel kernel(queue, layer, layer, t[0], t[1], t[2], t[3], t[4], t[5], params, true);
    kernel.process();
    return test::stacked({download(layer), download(kernel.get_damage_mask())});
  }

  static nlohmann::json params_json(const overscan_params_t& p) {
    // The left strip's x offset is not handed over, so a case that set it could not be matched by
    // the script.
    return {{"opacity", p.opacity},
            {"left_opacity", p.perforation.left_opacity},
            {"right_opacity", p.perforation.right_opacity},
            {"exposure", p.perforation.exposure},
            {"l_offset_y", p.perforation.l_offset.y},
            {"r_offset", {p.perforation.r_offset.x, p.perforation.r_offset.y}}};
  }
};

TEST_F(OverscanAssemblerTest, DeviceReadsTheRecordAsTheHostLaysItOut) {
  overscan_params_t params;
  float* fields = reinterpret_cast<float*>(&params);
  // Field i holds i + 1, so a field that the device reads from another place shows up as a wrong
  // number.
  for (int i = 0; i < 17; ++i) fields[i] = static_cast<float>(i + 1);
  // The first value must be 17 floats x 4 bytes = 68 and value i must be i, so a new field in the
  // record changes 17, 18 and 68 together.
  const auto got = device_fields("kernel_test_overscan_params", &params, sizeof(params), 18);
  EXPECT_EQ(got[0], 68.0f);
  for (int i = 1; i < 18; ++i) EXPECT_EQ(got[i], static_cast<float>(i)) << "field " << i;
}

// Pieces of unequal sizes: the right piece shorter than the layer (bottom-aligned), a right
// strip shorter and narrower than the left one, translucent texels everywhere.
TEST_F(OverscanAssemblerTest, KernelMatchesNumpyOnSyntheticPieces) {
  // The gate pieces' widths add up to the layer's: 6 + 13 + 5 = 24.
  const int W = 24, H = 14;
  const std::vector<Image> pieces = {
      test::random_image(6, 14, 1),  test::random_image(5, 11, 2), test::random_image(13, 4, 3),
      test::random_image(13, 3, 4),  test::random_image(4, 14, 5), test::random_image(3, 12, 6)};

  std::vector<overscan_params_t> cases(6, default_overscan_params());
  // The offset is a fraction of the layer's width: (1 - 3/24) x 24 = 21, which puts the 3-wide
  // right strip flush with the right edge.
  cases[0].perforation.r_offset.x = 1.0f - 3.0f / 24.0f;
  cases[1] = cases[0];
  cases[1].opacity = 0.6f;
  cases[1].perforation.left_opacity = 0.5f;
  cases[1].perforation.exposure = 1.0f;
  cases[2] = cases[0];
  cases[2].perforation.exposure = -1.5f;  // darkens the darker half only
  cases[2].perforation.right_opacity = 0.0f;
  cases[3] = cases[0];
  cases[3].perforation.l_offset.y = 0.2f;
  cases[3].perforation.r_offset = {0.5f, -0.25f};
  cases[4].perforation.r_offset.x = 0.1f;  // a strip away from the edge
  cases[4].perforation.left_opacity = 0.0f;
  // 0.99 x 24 = 23.76, so less than one of the strip's three columns is left inside the layer.
  cases[5].perforation.r_offset.x = 0.99f;  // a strip cut by the right edge
  cases[5].opacity = 0.0f;
  for (const auto& params : cases) {
    const Image got = launch(pieces, params, W, H);
    const Image want = test::reference("OverscanAssembler_reference.py", params_json(params), pieces, W, 2 * H);
    EXPECT_TRUE(test::images_near(got, want, 2e-5f)) << params_json(params).dump();
  }
}

class GateLayerTest : public OverscanAssemblerTest {
 protected:
  void SetUp() override {
    OverscanAssemblerTest::SetUp();
    source = test::texture(queue, 32, 18);
  }

  // The layer that the numpy reference composes from the cache's own pieces and strips, with
  // the launch record that the assembly rules give for these settings.
  // stops: the format's perforation exposure, one for the 35 and 65 mm formats (as the synthetic
  // format, Super 35mm's) and none for the 8 and 16 mm ones.
  Image expected_layer(const std::shared_ptr<const OverscanBundleDefinition>& bundle, const states::Overscan& overscan,
                       float stops = 1.0f) const {
    // The pieces come from the cache, so this checks how they are assembled and not how they were
    // drawn.
    const auto& cache = gates_cache_instance();
    const auto gate = cache->gate_for(bundle, overscan, queue, source->get_desc(), false);
    const auto left = cache->perforation_for(bundle, overscan, queue, gate->gate_left->get_desc(), true);
    const auto right = cache->perforation_for(bundle, overscan, queue, gate->gate_right->get_desc(), true);
    bool on_left = bundle->perforation_negative.left, on_right = bundle->perforation_negative.right;
    // Flipping swaps the sides that carry perforations, so a format with holes on the left only
    // gets them on the right.
    if (overscan.flip) std::swap(on_left, on_right);
    // Mode 2 hides both strips by opacity alone; modes 0 and 1 show them alike.
    const float shown = overscan.perforation_mode == 2 ? 0.0f : 1.0f;
    // The exposure uses the caller's stops, not the bundle's own value, so a wrong value in the
    // bundle makes the comparison fail. The right strip's x offset is 1 minus its share of the
    // layer's width, which sets it against the right edge.
    const nlohmann::json params = {
        {"opacity", 1.0},
        {"left_opacity", on_left ? shown : 0.0f},
        {"right_opacity", on_right ? shown : 0.0f},
        {"exposure", overscan.exposure + stops},
        {"l_offset_y", 0.0},
        {"r_offset", {1.0f - static_cast<float>(right->texture->get_width()) / static_cast<float>(gate->desc.width), 0.0}}};
    const std::vector<Image> pieces = {download(gate->gate_left),  download(gate->gate_right),
                                       download(gate->gate_top),   download(gate->gate_bottom),
                                       download(left->texture),    download(right->texture)};
    return test::reference("OverscanAssembler_reference.py", params, pieces, static_cast<int>(gate->desc.width),
                           static_cast<int>(gate->desc.height) * 2);
  }

  Image assembled(const std::shared_ptr<const OverscanBundleDefinition>& bundle,
                  const states::Overscan& overscan) const {
    const auto layer = OverscanAssembler(source, bundle, overscan).assemble();
    // An empty image stands for "no layer". Callers must check the size first, because
    // hole_columns finds nothing in an empty image either.
    if (!layer) return {};
    return test::stacked({download(layer->image), download(layer->damage_mask)});
  }

  // Columns of the damage mask with a hole (a value below 1).
  static std::vector<int> hole_columns(const Image& both) {
    std::vector<int> columns;
    // The mask is the lower half: for an 18-row layer, rows 18 to 35 of 36.
    const int h = both.height / 2;
    for (int x = 0; x < both.width; ++x) {
      bool hole = false;
      for (int y = h; y < both.height; ++y) hole |= both.at(x, y)[0] < 1.0f;
      if (hole) columns.push_back(x);
    }
    // In ascending order, so front() is the leftmost hole and back() the rightmost.
    return columns;
  }

  std::shared_ptr<TextureHolder> source;
};

// Two formats, two flips and three modes make twelve combinations.
TEST_F(GateLayerTest, LayerFollowsTheAssemblyRules) {
  const test::SyntheticFormat both_sides(true, true);
  const test::SyntheticFormat left_only(true, false, "synthetic_left_only");
  states::Overscan overscan;
  for (const auto* format : {&both_sides, &left_only}) {
    for (const bool flip : {false, true}) {
      for (const int mode : {0, 1, 2}) {
        overscan.flip = flip;
        overscan.perforation_mode = mode;
        // With the format's one stop added, the record's exposure is -1 in mode 1 and 1 in the
        // others.
        overscan.exposure = mode == 1 ? -2.0f : 0.0f;
        const Image got = assembled(format->bundle, overscan);
        ASSERT_EQ(got.width, 32) << "the gate frame fitted to a 32-pixel-wide frame";
        ASSERT_EQ(got.height, 2 * 18);
        EXPECT_TRUE(test::images_near(got, expected_layer(format->bundle, overscan), 2e-5f))
            << format->bundle->id << " flip " << flip << " mode " << mode;
      }
    }
  }
}

TEST_F(GateLayerTest, StripsSitOnTheFormatsSidesAndModeOffDrawsNone) {
  const test::SyntheticFormat left_only(true, false, "synthetic_left_only");
  states::Overscan overscan;
  const auto columns = hole_columns(assembled(left_only.bundle, overscan));
  ASSERT_FALSE(columns.empty());
  // The layer is 32 wide, so below 8 is its left quarter and, further down, 24 and up its right
  // quarter.
  EXPECT_LT(columns.back(), 8) << "holes of the left strip only";
  overscan.flip = true;
  const auto flipped = hole_columns(assembled(left_only.bundle, overscan));
  ASSERT_FALSE(flipped.empty());
  EXPECT_GE(flipped.front(), 24) << "flipped, the strip moves to the right edge";
  overscan.perforation_mode = 2;
  const Image off = assembled(left_only.bundle, overscan);
  // Without this check a missing layer would also pass as one without holes.
  ASSERT_GT(off.width, 0) << "the gate is still drawn";
  EXPECT_TRUE(hole_columns(off).empty()) << "no holes: the damage mask is 1 everywhere";
}

// The format's perforation exposure adds to the user's: none for Standard 16mm, whose pieces
// are here the synthetic ones, one stop for Super 35mm.
TEST_F(GateLayerTest, FormatsAddTheirPerforationExposure) {
  const test::SyntheticFormat super35(true, true, "synthetic_exposure_35mm");
  // A copy, so that the exposure can be changed while pieces and all other settings stay those of
  // super35.
  auto copy = std::make_shared<OverscanBundleDefinition>(*super35.bundle);
  copy->id = "synthetic_exposure_16mm";
  // The value comes from the built-in format, which must exist in the repository, as the result is
  // dereferenced unchecked.
  copy->perforation_exposure = find_by_id(gate_repository(), fnv1a64("film_gates_standard_16mm_137"))->perforation_exposure;
  const std::shared_ptr<const OverscanBundleDefinition> sixteen = copy;
  states::Overscan overscan;
  // The records should then carry 0.5 + 0 = 0.5 for the 16 mm copy and 0.5 + 1 = 1.5 for Super
  // 35mm.
  overscan.exposure = 0.5f;
  EXPECT_TRUE(test::images_near(assembled(sixteen, overscan), expected_layer(sixteen, overscan, 0.0f), 2e-5f));
  EXPECT_TRUE(test::images_near(assembled(super35.bundle, overscan), expected_layer(super35.bundle, overscan, 1.0f),
                                2e-5f));
}

TEST_F(GateLayerTest, NoLayerWithoutAGateFrame) {
  const test::SyntheticFormat format(true, true, "synthetic_no_shape");
  states::Overscan overscan;
  // An id that matches no gate shape must give a null layer, not an empty one.
  overscan.gate_shape_id = "film_gate_not_there";
  EXPECT_EQ(OverscanAssembler(source, format.bundle, overscan).assemble(), nullptr);
}

// Render threads of instances with different settings share the one cache; each frame must
// get the layer of its own settings, whatever the others set meanwhile.
TEST_F(GateLayerTest, FourRenderThreadsRaceNothing) {
  const test::SyntheticFormat format(true, false, "synthetic_threads");
  std::vector<states::Overscan> settings(4);
  settings[1].flip = true;
  settings[2].perforation_mode = 1;
  settings[3].flip = true;
  settings[3].exposure = -1.0f;
  std::vector<Image> expected;
  // All references are made before the threads start; the threads only read them.
  for (const auto& s : settings) expected.push_back(expected_layer(format.bundle, s));

  // One counter for each thread, written by that thread alone and read after the join, so no lock
  // is needed.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value, because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 6; ++i) {
        // At the same step the four threads ask for four different settings: thread 0 goes through
        // 0, 1, 2, 3, 0, 1 and thread 1 through 1, 2, 3, 0, 1, 2.
        const auto& s = settings[static_cast<std::size_t>((t + i) % 4)];
        const Image got = assembled(format.bundle, s);
        if (!test::images_near(got, expected[static_cast<std::size_t>((t + i) % 4)], 2e-5f)) ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace lumidrex
