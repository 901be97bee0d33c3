/*
 * Checks how colour lookup tables are built, loaded and converted between a 1D line, a square
 * sheet of tiles, a 3D cube and a Hald image. The tests make a source from a generated identity or
 * from hand-made data, pass it through convert(), read the resulting texture back as RGBA floats
 * and compare it with values worked out on the CPU or by a Python script. The index arithmetic
 * shares one rule: red varies fastest, then green, then blue. Loaders return an error object that
 * is false on success, while the conversion and the cube copy throw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/gpu/CLutCubeOutput.h"
#include "lumidrex/gpu/CLutIdentity.h"
#include "lumidrex/gpu/CLutInput.h"
#include "lumidrex/gpu/CLutTransform.h"
#include "lumidrex/testing/CLutFixture.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using test::read_back;

// Adds a conversion shorthand and a cube check to the queue fixture. convert() passes a default
// colour space and QVRT_None, so the tests expect a result to differ from its source only by
// resampling.
class CLutTest : public test::QueueFixture {
 protected:
  std::shared_ptr<CLutTransform> convert(const CLut& source, CLut::Type type, std::size_t size) {
    return std::make_shared<CLutTransform>(queue, source, type, size, StreamColorSpace{}, QVRT_None, false);
  }

  // Every entry of an N^3 RGBA cube equals (r, g, b, 1) / (N - 1) within tolerance.
  static void expect_identity_cube(const std::vector<float>& cube, std::uint64_t n, float tolerance) {
    // This fatal check guards the indexing below, but it ends only this helper: the calling test
    // carries on after a size mismatch.
    ASSERT_EQ(cube.size(), n * n * n * 4);
    float worst = 0.0f;
    for (std::uint64_t b = 0; b < n; ++b)
      for (std::uint64_t g = 0; g < n; ++g)
        for (std::uint64_t r = 0; r < n; ++r) {
          // Four floats belong to an entry, so the entry number is multiplied by 4. For n = 17,
          // entry (1, 2, 3) is number 1 + 34 + 867 = 902 and starts at float 3608.
          const float* p = &cube[(r + n * g + n * n * b) * 4];
          const float last = static_cast<float>(n - 1);
          worst = std::max({worst, std::fabs(p[0] - r / last), std::fabs(p[1] - g / last),
                            std::fabs(p[2] - b / last), std::fabs(p[3] - 1.0f)});
        }
    EXPECT_LE(worst, tolerance) << "cube of " << n;
  }
};

TEST_F(CLutTest, HaldIdentityLayout) {
  // The image must hold 256^3 = 16777216 entries, which is 4096 x 4096. The level is the number
  // whose square is the LUT size and whose cube is the image width: 16^2 = 256 and 16^3 = 4096.
  const CLutHaldIdentity hald(queue, 256, false);
  EXPECT_EQ(hald.get_lut_size(), 256u);
  EXPECT_EQ(hald.get_lut_type(), CLut::Type::hald);
  EXPECT_EQ(hald.get_level(), 16u);
  EXPECT_EQ(hald.get_channels(), 4u);
  ASSERT_EQ(hald.get_texture()->get_width(), 4096u);
  ASSERT_EQ(hald.get_texture()->get_height(), 4096u);
  EXPECT_EQ(hald.get_texture()->get_pixel_format(), TextureDesc::PixelFormat::float32);
  const auto texels = read_back(hald.get_texture());
  const auto texel = [&](std::size_t x, std::size_t y) {
    const float* p = &texels[(y * 4096 + x) * 4];
    return std::vector<float>(p, p + 4);
  };
  EXPECT_EQ(texel(0, 0), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(texel(255, 0), (std::vector<float>{1, 0, 0, 1}));
  // A row holds 4096 entries, or 16 runs of 256 reds, so the second row starts at red 0 and green
  // 16.
  EXPECT_EQ(texel(0, 1), (std::vector<float>{0, 16.0f / 255.0f, 0, 1}));
  EXPECT_EQ(texel(4095, 4095), (std::vector<float>{1, 1, 1, 1}));
  // Entry r + 256 g + 65536 b sits at that linear index.
  EXPECT_EQ(texel((7 + 256 * 200 + 65536 * 33) % 4096, (7 + 256 * 200 + 65536 * 33) / 4096),
            (std::vector<float>{7.0f / 255.0f, 200.0f / 255.0f, 33.0f / 255.0f, 1}));
}

TEST_F(CLutTest, GpuIdentityLayouts) {
  const CLut3DIdentity cube(queue, 33, false);
  EXPECT_EQ(cube.get_lut_type(), CLut::Type::lut_3d);
  EXPECT_EQ(cube.get_lut_size(), 33u);
  EXPECT_EQ(cube.get_channels(), 4u);
  const auto cube_texels = read_back(cube.get_texture());
  const float* p = &cube_texels[(32 + 33 * 0 + 33 * 33 * 16) * 4];
  EXPECT_EQ(std::vector<float>(p, p + 4), (std::vector<float>{1, 0, 0.5f, 1}));
  expect_identity_cube(cube_texels, 33, 1e-6f);

  // A square LUT of N levels needs N^3 to be a perfect square: 64^3 = 512 x 512, laid out as 8 x 8
  // tiles of 64 x 64.
  const CLut2DIdentity square(queue, 64, false);
  EXPECT_EQ(square.get_lut_type(), CLut::Type::lut_2d);
  EXPECT_EQ(square.get_lut_size(), 64u);
  EXPECT_EQ(square.get_tiles(), 8u);
  ASSERT_EQ(square.get_texture()->get_width(), 512u);
  ASSERT_EQ(square.get_texture()->get_height(), 512u);
  const auto square_texels = read_back(square.get_texture());
  for (std::size_t y = 0; y < 512; ++y)
    for (std::size_t x = 0; x < 512; ++x) {
      // Red and green run inside a tile and the tile number gives blue. Unlike in the cube, levels
      // are divided by N and not N - 1, so the top one is 63/64. Texel (70, 130) lies in tile 1 +
      // 8 * 2 = 17 and holds (6/64, 2/64, 17/64).
      const float* t = &square_texels[(y * 512 + x) * 4];
      ASSERT_FLOAT_EQ(t[0], (x % 64) / 64.0f);
      ASSERT_FLOAT_EQ(t[1], (y % 64) / 64.0f);
      ASSERT_FLOAT_EQ(t[2], static_cast<float>(x / 64 + 8 * (y / 64)) / 64.0f);
      ASSERT_EQ(t[3], 1.0f);
    }
  EXPECT_EQ(square_texels[(0 * 512 + 64) * 4 + 2], 1.0f / 64.0f);
  EXPECT_EQ(square_texels[(64 * 512 + 0) * 4 + 2], 8.0f / 64.0f);

  const CLut1DIdentity line(queue, 256, false);
  EXPECT_EQ(line.get_lut_type(), CLut::Type::lut_1d);
  EXPECT_EQ(line.get_texture()->get_type(), TextureDesc::Type::texture1d);
  const auto line_texels = read_back(line.get_texture());
  ASSERT_EQ(line_texels.size(), 256u * 4);
  for (std::size_t i = 0; i < 256; ++i) {
    ASSERT_NEAR(line_texels[i * 4], i / 255.0f, 1e-7f);
    ASSERT_EQ(line_texels[i * 4], line_texels[i * 4 + 2]);
  }
  EXPECT_EQ(std::vector<float>(line_texels.end() - 4, line_texels.end()), (std::vector<float>{1, 1, 1, 1}));

  const TextureLut empty(nullptr, 5, CLut::Type::lut_3d);
  EXPECT_EQ(empty.get_channels(), 0u);
}

TEST_F(CLutTest, IdentitiesOfEveryLayoutStayIdentitiesIn3D) {
  const CLutHaldIdentity hald(queue, 64, false);
  const CLut3DIdentity cube17(queue, 17, false), cube33(queue, 33, false), cube65(queue, 65, false);
  const CLut1DIdentity line(queue, 256, false);
  // Linear interpolation reproduces a straight ramp at any position, so sizes that do not divide
  // each other, such as 64 to 17, must still give an identity. A square identity would not pass
  // here: its levels are divided by N, so colours come back scaled by (N - 1) / N.
  const std::vector<const CLut*> sources = {&hald, &cube17, &cube33, &cube65, &line};
  for (const CLut* source : sources)
    for (std::size_t n : {17u, 33u, 65u}) {
      SCOPED_TRACE(testing::Message() << "source type " << static_cast<int>(source->get_lut_type()) << " size "
                                      << source->get_lut_size() << " to " << n);
      const auto transform = convert(*source, CLut::Type::lut_3d, n);
      EXPECT_EQ(transform->get_lut_type(), CLut::Type::lut_3d);
      EXPECT_EQ(transform->get_lut_size(), n);
      expect_identity_cube(read_back(transform->get_texture()), n, 1e-6f);
    }
}

TEST_F(CLutTest, EveryLayoutPairConverts) {
  // Through a 1D, 3D or Hald identity a colour comes back as itself; through the square identity
  // of 16 levels (level l holds l/16 and sits at colour l/15) colour t comes back as t * 15/16.
  const CLut1DIdentity line(queue, 256, false);
  const CLut2DIdentity square(queue, 16, false);
  const CLut3DIdentity cube(queue, 17, false);
  const CLutHaldIdentity hald(queue, 16, false);
  const std::vector<std::pair<const CLut*, float>> sources = {
      {&line, 1.0f}, {&square, 15.0f / 16.0f}, {&cube, 1.0f}, {&hald, 1.0f}};
  // Indexed by the numeric value of the source type, then of the target type, so rows and columns
  // must follow the enum's order: 1D, 2D, 3D, Hald. The last two rows match because a Hald source
  // ends in the same kernels as a cube.
  const char* names[4][3] = {
      {"kernel_resample1DLut_to_1DLut", "kernel_convert1DLut_to_2DLut", "kernel_convert1DLut_to_3DLut"},
      {"kernel_convert2DLut_to_1DLut", "kernel_resample2DLut_to_2DLut", "kernel_convert2DLut_to_3DLut"},
      {"kernel_convert3DLut_to_1DLut", "kernel_convert3DLut_to_2DLut", "kernel_resample3DLut_to_3DLut"},
      {"kernel_convert3DLut_to_1DLut", "kernel_convert3DLut_to_2DLut", "kernel_resample3DLut_to_3DLut"}};
  for (const auto& [source, gain] : sources)
    for (const auto type : {CLut::Type::lut_1d, CLut::Type::lut_2d, CLut::Type::lut_3d}) {
      const auto from = static_cast<int>(source->get_lut_type()), to = static_cast<int>(type);
      SCOPED_TRACE(testing::Message() << from << " to " << to);
      // Size 9 suits all three targets: 9^3 = 729 = 27^2, so a square sheet of 3 x 3 tiles exists
      // for it.
      const auto target = convert(*source, type, 9);
      EXPECT_EQ(target->get_kernel_name(), names[from][to]);
      EXPECT_EQ(target->get_lut_type(), type);
      EXPECT_EQ(target->get_lut_size(), 9u);
      // The identity of the target layout gives the colours each entry was sampled at.
      std::shared_ptr<CLut> identity;
      if (type == CLut::Type::lut_1d) identity = std::make_shared<CLut1DIdentity>(queue, 9, false);
      if (type == CLut::Type::lut_2d) identity = std::make_shared<CLut2DIdentity>(queue, 9, false);
      if (type == CLut::Type::lut_3d) identity = std::make_shared<CLut3DIdentity>(queue, 9, false);
      EXPECT_EQ(target->get_texture()->get_desc(), identity->get_texture()->get_desc());
      const auto got = read_back(target->get_texture()), colours = read_back(identity->get_texture());
      ASSERT_EQ(got.size(), colours.size());
      for (std::size_t i = 0; i < got.size(); i += 4) {
        // The identity's entry is the colour at which the source was looked up, so it predicts the
        // result: red 0.5 gives 0.5 from the cube but 0.5 * 15/16 = 0.46875 from the square. Alpha
        // takes no gain and must be 1.
        for (int c = 0; c < 3; ++c) ASSERT_NEAR(got[i + c], colours[i + c] * gain, 1e-6f) << i;
        ASSERT_EQ(got[i + 3], 1.0f);
      }
    }
}

TEST_F(CLutTest, HaldOf256To33KeepsInteriorEntriesOnTheLattice) {
  // Target entry j lies at j * 255 / 32 on the source lattice, which falls between entries except
  // at the two ends. For j = 8 that is 63.75, and blending 63/255 with 64/255 by 0.75 gives 0.25.
  const CLutHaldIdentity hald(queue, 256, false);
  const auto transform = convert(hald, CLut::Type::lut_3d, 33);
  EXPECT_EQ(transform->get_kernel_name(), "kernel_resample3DLut_to_3DLut");
  ASSERT_EQ(transform->get_texture()->get_width(), 33u);
  ASSERT_EQ(transform->get_texture()->get_depth(), 33u);
  const auto cube = read_back(transform->get_texture());
  EXPECT_EQ(std::vector<float>(cube.begin(), cube.begin() + 4), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(std::vector<float>(cube.end() - 4, cube.end()), (std::vector<float>{1, 1, 1, 1}));
  // t = 0.25 stays 0.25 (a half-texel placement would give about 0.2422).
  const float* quarter = &cube[(8 + 33 * 8 + 33 * 33 * 8) * 4];
  EXPECT_NEAR(quarter[0], 0.25f, 1e-6f);
  EXPECT_NEAR(quarter[1], 0.25f, 1e-6f);
  EXPECT_NEAR(quarter[2], 0.25f, 1e-6f);
  expect_identity_cube(cube, 33, 1e-6f);

  // Size 0 takes the source's size.
  const CLut3DIdentity small(queue, 9, false);
  EXPECT_EQ(convert(small, CLut::Type::lut_3d, 0)->get_lut_size(), 9u);
}

TEST_F(CLutTest, OneDimensionalCurvesResampleLinearly) {
  // Five points per curve: red squares, green a ramp down, blue constant.
  std::vector<float> curve;
  for (int i = 0; i < 5; ++i) {
    const float t = i / 4.0f;
    // Alpha is 0.5 here, yet the result must hold 1: the conversion does not resample alpha.
    curve.insert(curve.end(), {t * t, 1.0f - t, 0.3f, 0.5f});
  }
  const TextureLut source(test::float_texture(queue, 5, 1, 1, curve, TextureDesc::Type::texture1d), 5,
                                CLut::Type::lut_1d);
  const auto line = convert(source, CLut::Type::lut_1d, 9);
  EXPECT_EQ(line->get_kernel_name(), "kernel_resample1DLut_to_1DLut");
  const auto texels = read_back(line->get_texture());
  ASSERT_EQ(texels.size(), 9u * 4);
  for (int j = 0; j < 9; ++j) {
    // Target t = j/8 lies at j/2 on the five-point lattice.
    const int i = std::min(j / 2, 3);
    // For j = 5, i is 2 and f is 0.5, so red is 0.25 + 0.3125 * 0.5 = 0.40625. The true square
    // would be 0.390625, so the check tells straight segments from a smooth curve.
    const float f = j / 2.0f - static_cast<float>(i);
    const auto at = [&](int k, int c) { return curve[static_cast<std::size_t>(k) * 4 + c]; };
    EXPECT_NEAR(texels[j * 4 + 0], at(i, 0) + (at(i + 1, 0) - at(i, 0)) * f, 1e-6f);
    EXPECT_NEAR(texels[j * 4 + 1], at(i, 1) + (at(i + 1, 1) - at(i, 1)) * f, 1e-6f);
    EXPECT_NEAR(texels[j * 4 + 2], 0.3f, 1e-6f);
    EXPECT_EQ(texels[j * 4 + 3], 1.0f);
  }
}

TEST_F(CLutTest, CubeToLineAndSquareSampleTrilinearly) {
  // A 3x3x3 cube with a non-linear content: entry (r, g, b) holds (r*r, g + b, r*g*b) / 4.
  std::vector<float> data;
  for (int b = 0; b < 3; ++b)
    for (int g = 0; g < 3; ++g)
      for (int r = 0; r < 3; ++r) data.insert(data.end(), {r * r / 4.0f, (g + b) / 4.0f, r * g * b / 4.0f, 0.25f});
  CLutCubeInput cube(queue);
  // The cube takes the values in the order the loops above made them, 27 entries of four floats
  // with red fastest; at() relies on the same order.
  ASSERT_FALSE(cube.load_lut(data, 3));
  const auto at = [&](int r, int g, int b, int c) { return data[static_cast<std::size_t>(r + 3 * g + 9 * b) * 4 + c]; };
  // CPU reference for the kernels: finds the cell around the colour on the three axes, then blends
  // its eight corners with weights that add up to 1. At (0.25, 0.25, 0.25) the fractions are 0.5,
  // so the third channel is 0.25 * 1/8 = 0.03125, from corner (1, 1, 1) alone.
  const auto trilinear = [&](float cr, float cg, float cb, int c) {
    const auto axis = [](float t, int& i, float& f) {
      const float p = t * 2.0f;
      // A colour of 1 lands on p = 2, the last entry. Capping the cell at 1 turns that into
      // fraction 1 of the last cell; otherwise i + 1 would be 3 and read outside the cube.
      i = std::min(static_cast<int>(std::floor(p)), 1);
      f = p - static_cast<float>(i);
    };
    int ri, gi, bi;
    float rf, gf, bf;
    axis(cr, ri, rf);
    axis(cg, gi, gf);
    axis(cb, bi, bf);
    double sum = 0;
    for (int db = 0; db < 2; ++db)
      for (int dg = 0; dg < 2; ++dg)
        for (int dr = 0; dr < 2; ++dr)
          sum += (dr ? rf : 1 - rf) * (dg ? gf : 1 - gf) * (db ? bf : 1 - bf) * at(ri + dr, gi + dg, bi + db, c);
    return static_cast<float>(sum);
  };

  const auto line = convert(cube, CLut::Type::lut_1d, 5);
  EXPECT_EQ(line->get_kernel_name(), "kernel_convert3DLut_to_1DLut");
  const auto line_texels = read_back(line->get_texture());
  for (int i = 0; i < 5; ++i) {
    // A line has one coordinate, so the cube is read along its grey diagonal with r = g = b = t.
    const float t = i / 4.0f;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(line_texels[i * 4 + c], trilinear(t, t, t, c), 1e-6f) << i << " " << c;
    EXPECT_EQ(line_texels[i * 4 + 3], 1.0f);
  }

  // Square target of 16 levels (4x4 tiles of 16x16): levels are l / 16.
  const auto square = convert(cube, CLut::Type::lut_2d, 16);
  EXPECT_EQ(square->get_kernel_name(), "kernel_convert3DLut_to_2DLut");
  ASSERT_EQ(square->get_texture()->get_width(), 64u);
  const auto square_texels = read_back(square->get_texture());
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float r = (x % 16) / 16.0f, g = (y % 16) / 16.0f, b = (x / 16 + 4 * (y / 16)) / 16.0f;
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(square_texels[(y * 64 + x) * 4 + c], trilinear(r, g, b, c), 1e-6f) << x << "," << y;
    }
}

// The script both writes the picture ("make") and resamples it ("sample"), which gives a reference
// that does not depend on the kernels. The cube is checked at the picture's own 64 levels and at
// 33, where colours fall between levels.
TEST_F(CLutTest, SquareLutImageGivesTheTrilinearReference) {
  const auto dir = test::make_temp_dir("clut-square");
  const std::string script = std::string(LUMIDREX_TEST_SOURCE_DIR) + "/square_lut_reference.py";
  const std::string png = (dir / "square.png").string();
  int code = -1;
  test::run_capture({test::python(), script, "make", png}, {}, &code);
  ASSERT_EQ(code, 0);
  std::ifstream in(png, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  CLutSquareInput square(queue);
  EXPECT_EQ(square.get_lut_size(), 0u);
  EXPECT_EQ(square.get_channels(), 0u);
  EXPECT_EQ(square.get_lut_type(), CLut::Type::lut_2d);
  ASSERT_FALSE(square.load_from_image(bytes));
  EXPECT_EQ(square.get_lut_size(), 64u);
  EXPECT_EQ(square.get_channels(), 4u);

  for (std::size_t n : {0u, 33u}) {
    const auto cube = convert(square, CLut::Type::lut_3d, n);
    const std::size_t size = n == 0 ? 64 : n;
    EXPECT_EQ(cube->get_kernel_name(), "kernel_convert2DLut_to_3DLut");
    ASSERT_EQ(cube->get_texture()->get_width(), size);
    ASSERT_EQ(cube->get_texture()->get_depth(), size);
    const auto texels = read_back(cube->get_texture());

    const std::string raw = (dir / ("reference" + std::to_string(size) + ".raw")).string();
    test::run_capture({test::python(), script, "sample", png, std::to_string(size), raw}, {}, &code);
    ASSERT_EQ(code, 0);
    std::ifstream ref_in(raw, std::ios::binary);
    // The reference holds RGB without alpha, hence a stride of 3 against 4 in the texture. For
    // size 64 that is 64^3 * 3 floats, or 3145728 bytes.
    std::vector<float> reference(size * size * size * 3);
    ref_in.read(reinterpret_cast<char*>(reference.data()), static_cast<std::streamsize>(reference.size() * 4));
    ASSERT_TRUE(ref_in);
    float worst = 0.0f;
    for (std::size_t i = 0; i < size * size * size; ++i) {
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(texels[i * 4 + c] - reference[i * 3 + c]));
      ASSERT_EQ(texels[i * 4 + 3], 1.0f);
    }
    EXPECT_LE(worst, 2e-6f) << "size " << size;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(CLutTest, SquareInputLoadsAndKeepsItsSizeOnFailure) {
  CLutSquareInput square(queue);
  // An 8-bit RGB picture of 64 x 64 (4 tiles, 16 levels): white arrives as 255/256.
  cv::Mat picture(64, 64, CV_8UC3, cv::Scalar(255, 255, 255));
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(cv::imencode(".png", picture, png));
  ASSERT_FALSE(square.load_from_image(png.data(), png.size()));
  EXPECT_EQ(square.get_lut_size(), 16u);
  EXPECT_EQ(square.get_texture()->get_type(), TextureDesc::Type::texture2d);
  const auto texels = read_back(square.get_texture());
  EXPECT_EQ(texels[0], 255.0f / 256.0f);
  // The picture has no alpha, but the texture has four channels. The filled-in alpha ends up on
  // the same scale as the colours, so it is 255/256 and not 1.
  EXPECT_EQ(texels[3], 255.0f / 256.0f);
  const auto first = square.get_texture();

  const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5};
  const Error failed = square.load_from_image(garbage);
  EXPECT_EQ(failed.value(), 400);
  EXPECT_EQ(square.get_lut_size(), 16u);
  EXPECT_EQ(square.get_texture(), first);
  EXPECT_EQ(square.load_from_image(std::vector<std::uint8_t>()).value(), 400);

  // Pixel data: 512 wide gives 64; data shorter than the picture is refused.
  std::vector<float> pixels(512 * 512 * 4, 0.5f);
  ASSERT_FALSE(square.load_from_data(pixels, 512, 512));
  EXPECT_EQ(square.get_lut_size(), 64u);
  EXPECT_TRUE(square.load_from_data(std::vector<float>(16), 512, 512));
  EXPECT_EQ(square.get_lut_size(), 64u);
  // The pointer form carries no length, so the caller must supply at least width * height * 4
  // floats: 27 * 27 * 4 = 2916 here, well within the buffer. The size follows from 27^2 = 729 =
  // 9^3.
  ASSERT_FALSE(square.load_from_data(pixels.data(), 27, 27));
  EXPECT_EQ(square.get_lut_size(), 9u);
  EXPECT_EQ(square.load_lut(pixels, 4).value(), 300);
  // The LUT size is the cube root of the squared width: 4096^2 = 16777216 = 256^3.
  EXPECT_EQ(square_lut_size(4096), 256u);
}

TEST_F(CLutTest, CubeInputTakesRawEntries) {
  CLutCubeInput cube(queue);
  EXPECT_EQ(cube.get_lut_size(), 0u);
  EXPECT_EQ(cube.get_channels(), 0u);
  // 32 floats are exactly 2^3 entries of four channels. The values run up to 31, and getting them
  // back unchanged shows that raw entries are neither clamped nor normalised.
  std::vector<float> data(32);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i);
  ASSERT_FALSE(cube.load_lut(data, 2));
  EXPECT_EQ(cube.get_lut_type(), CLut::Type::lut_3d);
  EXPECT_EQ(cube.get_lut_size(), 2u);
  EXPECT_EQ(cube.get_texture()->get_type(), TextureDesc::Type::texture3d);
  EXPECT_EQ(cube.get_texture()->get_depth(), 2u);
  const auto texels = read_back(cube.get_texture());
  EXPECT_EQ(std::vector<float>(texels.begin() + 4, texels.begin() + 8), (std::vector<float>{4, 5, 6, 7}));
  EXPECT_EQ(texels, data);
  const auto first = cube.get_texture();

  // Too few entries for N = 3: refused, the size is already recorded, the texture kept.
  EXPECT_TRUE(cube.load_lut(data, 3));
  EXPECT_EQ(cube.get_lut_size(), 3u);
  EXPECT_EQ(cube.get_texture(), first);
  // Image loads do not touch the size.
  EXPECT_TRUE(cube.load_from_image(std::vector<std::uint8_t>{9, 9}));
  EXPECT_EQ(cube.get_lut_size(), 3u);
}

// Forwards to a real texture but has no memory object to bind and fails every read-back.
struct UnreadableTexture : TextureHolder {
  explicit UnreadableTexture(std::shared_ptr<TextureHolder> real) : inner(std::move(real)) {}
  const void* get_command_queue() const override { return inner->get_command_queue(); }
  const void* get_memory() const override { return nullptr; }
  void* get_memory() override { return nullptr; }
  Error get_bytes(void*, std::uint64_t) const override { return Error(ErrorCode::failure, "Texture could not be read"); }
  Error get_bytes(std::vector<float>&) const override { return Error(ErrorCode::failure, "Texture could not be read"); }
  Error copy_to_buffer(void* buffer) const override { return inner->copy_to_buffer(buffer); }
  // Size, format and type are those of the real texture, so code that checks them first accepts
  // the wrapper and fails only when it needs the contents.
  std::uint64_t get_width() const override { return inner->get_width(); }
  std::uint64_t get_height() const override { return inner->get_height(); }
  std::uint64_t get_depth() const override { return inner->get_depth(); }
  std::uint64_t get_channels() const override { return inner->get_channels(); }
  std::uint64_t get_length() const override { return inner->get_length(); }
  TextureDesc::PixelFormat get_pixel_format() const override { return inner->get_pixel_format(); }
  TextureDesc::Type get_type() const override { return inner->get_type(); }
  TextureDesc get_desc() const override { return inner->get_desc(); }
  std::shared_ptr<TextureHolder> inner;
};

TEST_F(CLutTest, FailedCopiesAndUnsupportedTexturesAreErrors) {
  const CLutHaldIdentity hald(queue, 16, false);
  // A Hald of 16 fits its image, as 16^3 = 4096 = 64^2, so the claimed size is no reason to refuse
  // it and the error has to come from reading the texture.
  const TextureLut unreadable(std::make_shared<UnreadableTexture>(hald.get_texture()), 16, CLut::Type::hald);
  try {
    convert(unreadable, CLut::Type::lut_3d, 17);
    FAIL() << "a failed copy must not give a LUT";
  } catch (const std::runtime_error& e) {
    // The message has to name the Hald-to-cube step, not just report that something failed.
    EXPECT_NE(std::string(e.what()).find("kernel_hald_to_3DLut"), std::string::npos) << e.what();
  }
  // A Hald claiming more entries than its image holds.
  const TextureLut oversized(hald.get_texture(), 25, CLut::Type::hald);
  EXPECT_THROW(convert(oversized, CLut::Type::lut_3d, 17), std::runtime_error);
  // A source without a texture.
  const TextureLut empty(nullptr, 17, CLut::Type::lut_3d);
  // A missing texture counts as a wrong argument, a different exception family from the run-time
  // failures above.
  EXPECT_THROW(convert(empty, CLut::Type::lut_3d, 17), std::invalid_argument);
  // A Hald target is not made: no texture.
  const auto none = convert(hald, CLut::Type::hald, 16);
  // This case returns an object without a texture and does not throw, so a caller that may ask for
  // a Hald must test get_texture().
  EXPECT_FALSE(none->get_texture());
  EXPECT_EQ(none->get_kernel_name(), "kernel_passthrough");

  // The copy takes only float RGBA cubes of the given size.
  CLut::Options half{9, TextureDesc::PixelFormat::half_float};
  const CLut3DIdentity half_cube(queue, half, false);
  EXPECT_THROW(CLut3DCopyFunction(queue, half_cube.get_texture(), 9, true), std::runtime_error);
  const CLut3DIdentity cube(queue, 9, false);
  EXPECT_THROW(CLut3DCopyFunction(queue, cube.get_texture(), 10, true), std::runtime_error);
  const CLut3DCopyFunction copy(queue, cube.get_texture(), 9, true);
  EXPECT_EQ(copy.get_length(), 9u * 9 * 9 * 16);
  EXPECT_EQ(copy.get_channels(), 4u);
  std::vector<unsigned> indexes;
  copy.for_each([&](unsigned index, float r, float g, float b) {
    // The index is pushed after this check, so a size of 1 means the second call: entry 1, one
    // step along red, which is 1/8 on a nine-point axis.
    if (indexes.size() == 1) {
      EXPECT_FLOAT_EQ(r, 1.0f / 8.0f);
      EXPECT_EQ(g, 0.0f);
      EXPECT_EQ(b, 0.0f);
    }
    indexes.push_back(index);
  });
  ASSERT_EQ(indexes.size(), 729u);
  // The index passed to the callback counts floats, not entries, so it grows by 4: entry 728, the
  // last of 729, gets 2912.
  EXPECT_EQ(indexes[1], 4u);
  EXPECT_EQ(indexes.back(), 728u * 4);
}

}  // namespace
}  // namespace lumidrex
