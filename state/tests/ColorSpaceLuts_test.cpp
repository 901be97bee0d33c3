#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "lumidrex/state/ColorSpaceLuts.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

constexpr std::size_t N = kColorSpaceLutEdge;

// ---- Independent formulas, with the published matrices (not derived from primaries).

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 mul(const Mat3& m, const Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}
Mat3 mul(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}
Mat3 inverse(const Mat3& m) {
  const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  return {{{c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
           {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
           {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det}}};
}

const Mat3 kAp1To709 = {{{1.7050509927, -0.6217921207, -0.0832588720},
                         {-0.1302564175, 1.1408047366, -0.0105483191},
                         {-0.0240033568, -0.1289689761, 1.1529723329}}};
const Mat3 kDwgToXyz = {{{0.70062239, 0.14877482, 0.10105872},
                         {0.27411851, 0.87363190, -0.14775041},
                         {-0.09896291, -0.13789533, 1.32591599}}};
const Mat3 kXyzTo709 = {{{3.2404542, -1.5371385, -0.4985314},
                         {-0.9692660, 1.8760108, 0.0415560},
                         {0.0556434, -0.2040259, 1.0572252}}};
const Mat3 kDwgTo709 = mul(kXyzTo709, kDwgToXyz);
const Mat3 kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double working_encode(double lin) { return std::pow(clamp01(lin), 1.0 / 2.2); }
double working_decode(double code) { return std::pow(clamp01(code), 2.2); }

double acescct_decode(double v) {
  return v <= 0.155251141552511 ? (v - 0.0729055341958355) / 10.5402377416545 : std::exp2(v * 17.52 - 9.72);
}
double acescct_encode(double lin) {
  return lin <= 0.0078125 ? 10.5402377416545 * lin + 0.0729055341958355 : (std::log2(lin) + 9.72) / 17.52;
}
double di_decode(double v) { return v <= 0.02740668 ? v / 10.44426855 : std::exp2(v / 0.07329248 - 7.0) - 0.0075; }
double di_encode(double lin) {
  return lin <= 0.00262409 ? lin * 10.44426855 : (std::log2(lin + 0.0075) + 7.0) * 0.07329248;
}
const double kCineonOffset = std::pow(10.0, (95.0 - 685.0) * 0.002 / 0.6);
double cineon_decode(double v) {
  return (std::pow(10.0, (v * 1023.0 - 685.0) * 0.002 / 0.6) - kCineonOffset) / (1.0 - kCineonOffset);
}
double cineon_encode(double lin) {
  return (685.0 + std::log10(lin * (1.0 - kCineonOffset) + kCineonOffset) * 0.6 / 0.002) / 1023.0;
}

struct Reference {
  ColorSpaceLut table;
  const char* name;
  std::function<Vec3(const Vec3&)> convert;
};

std::function<Vec3(const Vec3&)> forward(double (*decode)(double), const Mat3& to709) {
  return [=](const Vec3& in) {
    Vec3 lin = mul(to709, Vec3{decode(in[0]), decode(in[1]), decode(in[2])});
    return Vec3{working_encode(lin[0]), working_encode(lin[1]), working_encode(lin[2])};
  };
}
std::function<Vec3(const Vec3&)> inverse(double (*encode)(double), const Mat3& to709) {
  const Mat3 from709 = inverse(to709);
  return [=](const Vec3& in) {
    Vec3 lin = mul(from709, Vec3{working_decode(in[0]), working_decode(in[1]), working_decode(in[2])});
    return Vec3{clamp01(encode(lin[0])), clamp01(encode(lin[1])), clamp01(encode(lin[2]))};
  };
}

const std::array<Reference, kColorSpaceLutCount>& references() {
  static const std::array<Reference, kColorSpaceLutCount> refs = {{
      {ColorSpaceLut::aces_cct_ap1_forward, "aces_cct_ap1_forward", forward(acescct_decode, kAp1To709)},
      {ColorSpaceLut::aces_cct_ap1_inverse, "aces_cct_ap1_inverse", inverse(acescct_encode, kAp1To709)},
      {ColorSpaceLut::dvr_wg_rec709_forward, "dvr_wg_rec709_forward", forward(working_decode, kDwgTo709)},
      {ColorSpaceLut::dvr_wg_rec709_inverse, "dvr_wg_rec709_inverse", inverse(working_encode, kDwgTo709)},
      {ColorSpaceLut::dvr_wg_intermediate_forward, "dvr_wg_intermediate_forward", forward(di_decode, kDwgTo709)},
      {ColorSpaceLut::dvr_wg_intermediate_inverse, "dvr_wg_intermediate_inverse", inverse(di_encode, kDwgTo709)},
      {ColorSpaceLut::cineon_log_forward, "cineon_log_forward", forward(cineon_decode, kIdentity)},
      {ColorSpaceLut::cineon_print_log_inverse, "cineon_print_log_inverse", inverse(cineon_encode, kIdentity)},
  }};
  return refs;
}

const float* entry(const LutDataRef& ref, std::size_t r, std::size_t g, std::size_t b) {
  return ref.data + 4 * (r + N * (g + N * b));
}

void PrintTo(const Reference& r, std::ostream* os) { *os << r.name; }

class ColorSpaceLutTable : public ::testing::TestWithParam<Reference> {};

TEST_P(ColorSpaceLutTable, BlockHeaderAndReference) {
  const auto block = color_space_lut_block(GetParam().table);
  ASSERT_EQ(block.size(), 4394016u);
  std::uint64_t edge = 0, channels = 0;
  std::memcpy(&edge, block.data(), 8);
  std::memcpy(&channels, block.data() + 8, 8);
  EXPECT_EQ(edge, 65u);
  EXPECT_EQ(channels, 4u);

  const LutDataRef& ref = color_space_lut(GetParam().table);
  EXPECT_EQ(&ref, &color_space_lut(GetParam().table)) << "one reference per table";
  EXPECT_EQ(ref.present, 1u);
  EXPECT_EQ(ref.size, 65u);
  EXPECT_EQ(ref.channels, 4u);
  EXPECT_EQ(reinterpret_cast<const std::byte*>(ref.data), block.data() + 16);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ref.data) % alignof(float), 0u);
}

TEST_P(ColorSpaceLutTable, AlphaOneRangeAndMonotonicGreyAxis) {
  const LutDataRef& ref = color_space_lut(GetParam().table);
  std::size_t bad_alpha = 0, out_of_range = 0;
  for (std::size_t i = 0; i < N * N * N; ++i) {
    const float* e = ref.data + 4 * i;
    bad_alpha += e[3] != 1.0f;
    for (int c = 0; c < 3; ++c) out_of_range += !(e[c] >= 0.f && e[c] <= 1.f);
  }
  EXPECT_EQ(bad_alpha, 0u);
  EXPECT_EQ(out_of_range, 0u);
  for (std::size_t i = 1; i < N; ++i) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_GE(entry(ref, i, i, i)[c], entry(ref, i - 1, i - 1, i - 1)[c]) << i;
    }
  }
}

TEST_P(ColorSpaceLutTable, EntriesFollowTheFormulas) {
  const auto& param = GetParam();
  const LutDataRef& ref = color_space_lut(param.table);
  const std::array<std::array<std::size_t, 3>, 8> nodes = {{
      {0, 0, 0}, {64, 64, 64}, {32, 32, 32}, {16, 16, 16}, {40, 20, 30}, {10, 50, 25}, {60, 8, 44}, {33, 47, 12}}};
  for (const auto& n : nodes) {
    const Vec3 expected = param.convert({n[0] / 64.0, n[1] / 64.0, n[2] / 64.0});
    const float* e = entry(ref, n[0], n[1], n[2]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(e[c], clamp01(expected[c]), 2e-3) << param.name << " (" << n[0] << "," << n[1] << "," << n[2] << ") " << c;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, ColorSpaceLutTable, ::testing::ValuesIn(references()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColorSpaceLuts, SampleEntries) {
  // DVR WG/Rec709 keeps the working curve: the grey axis maps onto itself.
  for (auto table : {ColorSpaceLut::dvr_wg_rec709_forward, ColorSpaceLut::dvr_wg_rec709_inverse}) {
    const LutDataRef& ref = color_space_lut(table);
    for (std::size_t i = 0; i < N; ++i) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(entry(ref, i, i, i)[c], i / 64.0, 1e-5) << i;
    }
  }
  // Black of the print-log inverse is Cineon code value 95 of 1023.
  const LutDataRef& print_log = color_space_lut(ColorSpaceLut::cineon_print_log_inverse);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(entry(print_log, 0, 0, 0)[c], 0.092866, 1e-5);
  // Forward tables of encodings that reach below black start at 0 and clip at 1.
  for (auto table : {ColorSpaceLut::aces_cct_ap1_forward, ColorSpaceLut::dvr_wg_intermediate_forward,
                     ColorSpaceLut::cineon_log_forward}) {
    const LutDataRef& ref = color_space_lut(table);
    EXPECT_EQ(entry(ref, 0, 0, 0)[1], 0.f);
    EXPECT_EQ(entry(ref, 64, 64, 64)[1], 1.f);
  }
}

// ---- A table as a .cube file, read back by OpenColorIO.

void write_cube(const std::filesystem::path& path, const LutDataRef& ref) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "LUT_3D_SIZE %u\n", ref.size);
  const std::size_t count = std::size_t{ref.size} * ref.size * ref.size;
  for (std::size_t i = 0; i < count; ++i) {  // red fastest, as in the block
    const float* e = ref.data + ref.channels * i;
    std::fprintf(f, "%.9g %.9g %.9g\n", e[0], e[1], e[2]);
  }
  ASSERT_EQ(std::fclose(f), 0);
}

Vec3 ociochecklut(const std::filesystem::path& cube, const Vec3& in) {
  std::vector<std::string> args = {"ociochecklut", cube.string()};
  for (double v : in) args.push_back(std::to_string(v));
  int code = -1;
  const std::string out = test::run_capture(args, {}, &code);
  EXPECT_EQ(code, 0) << out;
  std::istringstream s(out);
  Vec3 v{-1, -1, -1};
  s >> v[0] >> v[1] >> v[2];
  return v;
}

TEST(ColorSpaceLuts, CubeExportReadByOpenColorIoFollowsTheFormula) {
  const auto dir = test::make_temp_dir("colour-luts");
  for (auto index : {6, 4}) {  // cineon_log_forward, dvr_wg_intermediate_forward
    const Reference& r = references()[index];
    const auto cube = dir / (std::string(r.name) + ".cube");
    write_cube(cube, color_space_lut(r.table));
    // Grid nodes agree up to the rounding of the published matrices; between nodes
    // (away from the clipping edges) the trilinear read stays near the curve.
    const std::array<std::pair<Vec3, double>, 5> points = {{{{0.5, 0.5, 0.5}, 5e-4},
                                                            {{0.25, 0.75, 0.125}, 5e-4},
                                                            {{0.625, 0.4375, 0.875}, 5e-4},
                                                            {{0.53, 0.57, 0.51}, 1e-2},
                                                            {{0.71, 0.66, 0.69}, 1e-2}}};
    for (const auto& [in, tolerance] : points) {
      const Vec3 got = ociochecklut(cube, in);
      const Vec3 expected = r.convert(in);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(got[c], expected[c], tolerance) << r.name << " at " << in[0] << "," << in[1] << "," << in[2];
      }
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumidrex
