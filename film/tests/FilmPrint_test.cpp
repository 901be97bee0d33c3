/*
 * Checks the 65-point print LUT that FilmPrintKernel holds, and the frame pass that samples it,
 * against a numpy script and against curve formulas typed in here. A Print is one set of user
 * values and feeds both sides: as a State for the kernel and as JSON for the script. LUTs are read
 * back as tall images, so one image comparison serves LUTs and frames. The frame test hands the
 * script the LUT read back from the device, which keeps LUT errors out of the frame comparison.
 */
#include "lumidrex/film/effects/FilmPrint.h"

#include <cmath>

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

using test::Image;

constexpr int kN = 65;

// User values of the print record.
struct Print {
  // The member order is that of the positional lists below: {1.25f, 0, 4, 0, false, 200} sets
  // exposure, contrast, density, color_density, limiter and model. The defaults are the neutral
  // look, so {} must give the identity LUT.
  float exposure = 0, contrast = 0, density = 4, color_density = 0;
  bool limiter = false;
  int model = 200;

  void apply(State& state) const {
    auto& p = state.print_options;
    p.exposure = exposure;
    p.tonal_contrast.value = contrast;
    p.print_density = density;
    p.color_density.value = color_density;
    p.print_film_emulation = limiter;
    p.print_model = model;
  }
  State state() const {
    State s;
    apply(s);
    return s;
  }
  nlohmann::json params(const char* what) const {
    return {{"what", what},       {"exposure", exposure},           {"contrast", contrast},
            {"density", density}, {"color_density", color_density}, {"limiter", limiter},
            {"model", model}};
  }
};

class FilmPrintTest : public test::FilmKernelTest {
 protected:
  // The LUT as the reference lays it out: pixel (r, g + 65 b).
  static Image lut_image(const FilmPrintKernel& kernel) {
    // Red runs fastest, then green, then blue, so the floats fit the image without reordering:
    // point (r, 4, 8) lies in row 4 + 65 * 8 = 524. A false result of get_bytes counts as success.
    Image image(kN, kN * kN);
    EXPECT_FALSE(kernel.get_print_lut()->get_bytes(image.pixels));
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(kN) * kN * kN * 4);
    return image;
  }
  Image lut_of(const Print& print) const {
    FilmPrintKernel kernel(queue, State{}, nullptr, nullptr, true);
    kernel.set_state(print.state());
    return lut_image(kernel);
  }
  // Red channel at lattice point (r, 0, 0) of a LUT image.
  static float red_at(const Image& lut, int r) { return lut.at(r, 0)[0]; }
};

TEST_F(FilmPrintTest, PrintLutEqualsNumpyAtTheLatticePoints) {
  const std::vector<Print> prints = {
      {},                               // neutral: the identity
      {0, 0, 4, 0, true, 200},          // range limiter, normal model
      {0, 0, 4, 0, true, 100},          // range limiter, contrast model
      {1.25f, 0, 4, 0, false, 200},     // between stops
      {-1.25f, 0, 4, 0, false, 100},    //
      {-2.6f, 18, 4, -40, true, 100},   //
      {0.4f, 25, 4, 0, false, 200},     // contrast +0.25: k = 0.5
      {-0.7f, -30, 3, 60, false, 200},  // negative contrast, more colour density
      {2.2f, 40, 6, -100, true, 200},   //
      {-3, -50, 4, 100, false, 100},    // first row
      {5.5f, 10, 4, 0, false, 200},     // beyond the tables (film breath): the +3 row
      {-4.25f, 0, 4, 0, true, 77},      // any other model reads the normal tables
  };
  nlohmann::json params = nlohmann::json::array();
  for (const auto& p : prints) params.push_back(p.params("lut"));
  const Image want = test::reference("FilmPrint_reference.py", params, {}, kN, kN * kN);
  const std::size_t slice = static_cast<std::size_t>(kN) * kN * kN * 4;
  // An ASSERT, because copy_n below would read past the end of a short answer.
  ASSERT_EQ(want.pixels.size(), slice * prints.size());
  for (std::size_t i = 0; i < prints.size(); ++i) {
    Image expected(kN, kN * kN);
    std::copy_n(want.pixels.begin() + static_cast<std::ptrdiff_t>(i * slice), slice, expected.pixels.begin());
    EXPECT_TRUE(test::images_near(lut_of(prints[i]), expected, 3e-6f)) << params[i].dump();
  }
}

// The stated vectors, typed in.
TEST_F(FilmPrintTest, LimiterScalesAndLiftsEveryLatticePoint) {
  const Image normal = lut_of({0, 0, 4, 0, true, 200});
  const Image contrast = lut_of({0, 0, 4, 0, true, 100});
  // Steps of 8 and 4 both end on 64, so the outer faces of the lattice are among the points
  // checked.
  for (int b = 0; b < kN; b += 8) {
    for (int g = 0; g < kN; g += 4) {
      for (int r = 0; r < kN; ++r) {
        const float* n = normal.at(r, g + kN * b);
        const float* c = contrast.at(r, g + kN * b);
        const int lattice[3] = {r, g, b};
        for (int k = 0; k < 3; ++k) {
          const double v = lattice[k] / 64.0;
          ASSERT_NEAR(n[k], 0.88597 * v + 0.0516, 2e-6) << r << "," << g << "," << b;
          // The contrast model's line comes first and the limiter works on its result: v = 0 gives
          // 0.004725, then 0.88597 * 0.004725 + 0.0516 = 0.05579.
          ASSERT_NEAR(c[k], 0.88597 * (0.9869 * v + 0.004725) + 0.0516, 2e-6) << r << "," << g << "," << b;
        }
        ASSERT_EQ(n[3], 1.0f);
      }
    }
  }
  EXPECT_NEAR(normal.at(0, 0)[0], 0.0516, 1e-6);
  EXPECT_NEAR(normal.at(kN - 1, 0)[0], 0.93757, 1e-6);
}

TEST_F(FilmPrintTest, ExposureBetweenStopsMixesTheTwoRowsAround) {
  // Exposure mixes the outputs of the two rows, not their parameters. At v = 0.5 and exposure 1.25
  // the +1 row gives 0.5915 and the +2 row 0.6917, so 0.75 and 0.25 of them make about 0.617.
  const Image identity = lut_of({});
  const Image up = lut_of({1.25f, 0, 4, 0, false, 200});
  const Image down = lut_of({-1.25f, 0, 4, 0, false, 200});
  const Image plus3 = lut_of({3, 0, 4, 0, false, 200});
  const Image minus3 = lut_of({-3, 0, 4, 0, false, 200});
  for (int r = 0; r < kN; ++r) {
    const double v = r / 64.0;
    EXPECT_NEAR(red_at(identity, r), v, 1e-6) << r;
    // +1 row {0.9939, 0.7486} with 0.75, +2 row {0.9923, 0.5206} with 0.25.
    const double up_want = 0.75 * 0.9939 * std::pow(v, 0.7486) + 0.25 * 0.9923 * std::pow(v, 0.5206);
    EXPECT_NEAR(red_at(up, r), std::min(up_want, 1.0), 2e-6) << r;
    // -1 row {0.9838, 1.489} with 0.75, -2 row {0.9814, 1.934} with 0.25.
    const double down_want = 0.75 * 0.9838 * std::pow(v, 1.489) + 0.25 * 0.9814 * std::pow(v, 1.934);
    EXPECT_NEAR(red_at(down, r), down_want, 2e-6) << r;
    // The clamp matters here: 1.008 * v^0.365 exceeds 1 at the last two lattice points, r = 63 and
    // r = 64.
    EXPECT_NEAR(red_at(plus3, r), std::min(1.008 * std::pow(v, 0.365), 1.0), 2e-6) << r;
    EXPECT_NEAR(red_at(minus3, r), 0.9832 * std::pow(v, 2.505), 2e-6) << r;
  }
  // Beyond the tables the rows stay at the ends.
  EXPECT_TRUE(test::images_near(lut_of({4.0f, 0, 4, 0, false, 200}), plus3, 0.0f));
  // Tolerance 0 demands equal values: a weight that went on growing past the last row would show.
  EXPECT_TRUE(test::images_near(lut_of({-7.5f, 0, 4, 0, false, 200}), minus3, 0.0f));
}

TEST_F(FilmPrintTest, FramePassSamplesTheLutAndMixesByTheOpacity) {
  // Colours beyond [0, 1] read the LUT mirrored back into the lattice.
  const Image frame = test::ramp_image(24, 10, -0.3f, 1.3f);
  const std::vector<Print> prints = {{0.001f, 0, 4, 0, false, 200},  // opacity ln(1.1667)
                                     {0, 0, 4, 0, true, 200},
                                     {-1.6f, 22, 4, 35, false, 100},
                                     {0.8f, -12, 5, -20, true, 200}};
  FilmPrintKernel kernel(queue, State{}, nullptr, nullptr, true);
  // images[0] is the frame and the LUT of print i becomes images[i + 1], the index its params
  // entry carries.
  std::vector<Image> images = {frame}, got;
  nlohmann::json params = nlohmann::json::array();
  for (const auto& print : prints) {
    kernel.set_state(print.state());
    // The run and the LUT read-back belong to the same pass, since the next set_state gives the
    // kernel another LUT.
    got.push_back(run(kernel, frame));
    params.push_back(print.params("frame"));
    params.back()["lut"] = images.size();  // the LUT the device holds, as images[lut]
    images.push_back(lut_image(kernel));
  }
  const Image want = test::reference("FilmPrint_reference.py", params, images, frame.width, frame.height);
  EXPECT_TRUE(test::images_near(test::stacked(got), want, 2e-6f));
}

TEST_F(FilmPrintTest, NeutralSettingsPassTheFrameUnchanged) {
  // Values outside [0, 1] make the test strict: even the identity LUT would alter them by
  // mirroring, so they survive only if none of the LUT is mixed in.
  const Image frame = test::ramp_image(16, 8, -0.3f, 1.3f);
  FilmPrintKernel kernel(queue, State{}, nullptr, nullptr, true);
  EXPECT_EQ(print_opacity(State{}.print_options), 0.0f);
  // Before any set_state too: the first process takes the LUT itself.
  EXPECT_TRUE(test::images_near(run(kernel, frame), frame, 0.0f));
  kernel.set_state(State{});
  EXPECT_TRUE(test::images_near(run(kernel, frame), frame, 0.0f));
}

}  // namespace
}  // namespace lumidrex
