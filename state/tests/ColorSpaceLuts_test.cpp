#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <vector>

#include "lumidrex/state/ColorSpaceLuts.h"
#include "lumidrex/testing/Ramps.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

constexpr std::size_t N = kColorSpaceLutEdge;

// ---- The encodings' published curves and matrices (matrices as published, not derived from primaries).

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
Mat3 inverted(const Mat3& m) {
  const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  return {{{c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
           {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
           {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det}}};
}

// ACES AP1 to linear Rec.709 with the Bradford adaptation from the ACES white to D65.
const Mat3 kAp1To709 = {{{1.7050509927, -0.6217921207, -0.0832588720},
                         {-0.1302564175, 1.1408047366, -0.0105483191},
                         {-0.0240033568, -0.1289689761, 1.1529723329}}};
// DaVinci Wide Gamut to XYZ (Blackmagic Design); XYZ to linear Rec.709 (white x 0.3127, y 0.3290).
const Mat3 kDwgToXyz = {{{0.70062239, 0.14877482, 0.10105872},
                         {0.27411851, 0.87363190, -0.14775041},
                         {-0.09896291, -0.13789533, 1.32591599}}};
const Mat3 kXyzTo709 = {{{3.24096994, -1.53738318, -0.49861076},
                         {-0.96924364, 1.8759675, 0.04155506},
                         {0.05563008, -0.20397696, 1.05697151}}};
const Mat3 kDwgTo709 = mul(kXyzTo709, kDwgToXyz);
const Mat3 kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double working_encode(double lin) { return std::pow(clamp01(lin), 1.0 / 2.2); }
double working_decode(double code) { return std::pow(clamp01(code), 2.2); }

// ACEScct, S-2016-001.
double acescct_decode(double v) {
  return v <= 0.155251141552511 ? (v - 0.0729055341958355) / 10.5402377416545 : std::exp2(v * 17.52 - 9.72);
}
double acescct_encode(double lin) {
  return lin <= 0.0078125 ? 10.5402377416545 * lin + 0.0729055341958355 : (std::log2(lin) + 9.72) / 17.52;
}
// DaVinci Intermediate, Blackmagic Design.
double di_decode(double v) { return v <= 0.02740668 ? v / 10.44426855 : std::exp2(v / 0.07329248 - 7.0) - 0.0075; }
double di_encode(double lin) {
  return lin <= 0.00262409 ? lin * 10.44426855 : (std::log2(lin + 0.0075) + 7.0) * 0.07329248;
}
// Cineon: black at code 95, white at 685 of 1023, 0.002 density per code, negative gamma 0.6.
const double kCineonOffset = std::pow(10.0, (95.0 - 685.0) * 0.002 / 0.6);
double cineon_decode(double v) {
  return (std::pow(10.0, (v * 1023.0 - 685.0) * 0.002 / 0.6) - kCineonOffset) / (1.0 - kCineonOffset);
}
double cineon_encode(double lin) {
  return (685.0 + std::log10(lin * (1.0 - kCineonOffset) + kCineonOffset) * 0.6 / 0.002) / 1023.0;
}

TEST(ColorSpaceLuts, ReferenceCurvesMeetPublishedValues) {
  EXPECT_NEAR(acescct_encode(0.18), 0.4135884, 1e-7);  // ACEScct mid-grey
  EXPECT_NEAR(acescct_decode(0.0729055341958355), 0.0, 1e-12);
  EXPECT_NEAR(acescct_decode(acescct_encode(0.0078125)), 0.0078125, 1e-12);
  EXPECT_NEAR(di_encode(0.18), 0.336043, 1e-6);  // DaVinci Intermediate mid-grey
  EXPECT_NEAR(di_encode(100.0), 1.0, 1e-6);      // and its top
  EXPECT_NEAR(di_decode(di_encode(0.00262409)), 0.00262409, 1e-8);
  EXPECT_NEAR(cineon_decode(95.0 / 1023.0), 0.0, 1e-12);
  EXPECT_NEAR(cineon_decode(685.0 / 1023.0), 1.0, 1e-12);
  for (const Mat3& m : {kAp1To709, kDwgTo709}) {  // white stays white
    const Vec3 white = mul(m, Vec3{1, 1, 1});
    for (double c : white) EXPECT_NEAR(c, 1.0, 1e-7);
  }
}

// ---- The tables of one encoding.

struct Encoding {
  const char* name;
  ColorSpaceLut forward;
  ColorSpaceLut inverse;
  double (*decode)(double);
  double (*encode)(double);
  Mat3 to709;
  // Lowest code of the encoding's range: the forward grey axis rises strictly from it to white.
  double black;
  // Grey codes where the table follows the published curve itself (none when band_low > band_high).
  double band_low, band_high;
};

const std::array<Encoding, 4> kEncodings = {{
    {"aces_cct_ap1", ColorSpaceLut::aces_cct_ap1_forward, ColorSpaceLut::aces_cct_ap1_inverse, acescct_decode,
     acescct_encode, kAp1To709, 0.0, 1.0, 0.0},
    {"dvr_wg_rec709", ColorSpaceLut::dvr_wg_rec709_forward, ColorSpaceLut::dvr_wg_rec709_inverse, working_decode,
     working_encode, kDwgTo709, 0.0, 0.0, 1.0},
    {"dvr_wg_intermediate", ColorSpaceLut::dvr_wg_intermediate_forward, ColorSpaceLut::dvr_wg_intermediate_inverse,
     di_decode, di_encode, kDwgTo709, 0.0, 0.0, 0.15},
    {"cineon", ColorSpaceLut::cineon_log_forward, ColorSpaceLut::cineon_print_log_inverse, cineon_decode,
     cineon_encode, kIdentity, 95.0 / 1023.0, 95.0 / 1023.0, 0.30},
}};

const float* entry(const LutDataRef& ref, std::size_t r, std::size_t g, std::size_t b) {
  return ref.data + 4 * (r + N * (g + N * b));
}
const float* grey(const LutDataRef& ref, std::size_t i) { return entry(ref, i, i, i); }

// Catmull-Rom along channel c of a grey axis at code v in [0, 1], ends extended straight.
double along_grey(const LutDataRef& ref, int c, double v) {
  const double p = clamp01(v) * (N - 1);
  const auto i = static_cast<std::ptrdiff_t>(std::min(std::floor(p), N - 2.0));
  const double t = p - static_cast<double>(i);
  const auto at = [&](std::ptrdiff_t k) -> double {
    if (k < 0) return 2.0 * grey(ref, 0)[c] - grey(ref, 1)[c];
    if (k >= static_cast<std::ptrdiff_t>(N)) return 2.0 * grey(ref, N - 1)[c] - grey(ref, N - 2)[c];
    return grey(ref, static_cast<std::size_t>(k))[c];
  };
  const double p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
  return p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
}

// Trilinear read on the grid i / 64, as a .cube reader does.
Vec3 lookup(const LutDataRef& ref, const Vec3& in) {
  std::array<std::size_t, 3> i0{};
  Vec3 t{};
  for (int k = 0; k < 3; ++k) {
    const double p = clamp01(in[k]) * (N - 1);
    i0[k] = static_cast<std::size_t>(std::min(std::floor(p), N - 2.0));
    t[k] = p - static_cast<double>(i0[k]);
  }
  Vec3 out{};
  for (int corner = 0; corner < 8; ++corner) {
    const std::size_t dr = corner & 1, dg = (corner >> 1) & 1, db = (corner >> 2) & 1;
    const double w = (dr ? t[0] : 1 - t[0]) * (dg ? t[1] : 1 - t[1]) * (db ? t[2] : 1 - t[2]);
    const float* e = entry(ref, i0[0] + dr, i0[1] + dg, i0[2] + db);
    for (int c = 0; c < 3; ++c) out[c] += w * e[c];
  }
  return out;
}

// ---- Every table: block, reference, alpha, range and grey axis.

struct Table {
  ColorSpaceLut table;
  const char* name;
};
const std::array<Table, kColorSpaceLutCount> kTables = {{
    {ColorSpaceLut::aces_cct_ap1_forward, "aces_cct_ap1_forward"},
    {ColorSpaceLut::aces_cct_ap1_inverse, "aces_cct_ap1_inverse"},
    {ColorSpaceLut::dvr_wg_rec709_forward, "dvr_wg_rec709_forward"},
    {ColorSpaceLut::dvr_wg_rec709_inverse, "dvr_wg_rec709_inverse"},
    {ColorSpaceLut::dvr_wg_intermediate_forward, "dvr_wg_intermediate_forward"},
    {ColorSpaceLut::dvr_wg_intermediate_inverse, "dvr_wg_intermediate_inverse"},
    {ColorSpaceLut::cineon_log_forward, "cineon_log_forward"},
    {ColorSpaceLut::cineon_print_log_inverse, "cineon_print_log_inverse"},
}};

class ColorSpaceLutTable : public ::testing::TestWithParam<Table> {};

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

// The inverse tables and every grey axis lie in [0, 1]; a forward table keeps the colours that
// fall outside Rec.709 (below 0, or above 1 for the wide gamuts) rather than clipping them.
TEST_P(ColorSpaceLutTable, AlphaOneRangeAndNeutralMonotoneGreyAxis) {
  const LutDataRef& ref = color_space_lut(GetParam().table);
  const bool inverse = std::string_view(GetParam().name).ends_with("_inverse");
  std::size_t bad_alpha = 0, out_of_range = 0;
  for (std::size_t i = 0; i < N * N * N; ++i) {
    const float* e = ref.data + 4 * i;
    bad_alpha += e[3] != 1.0f;
    const float low = inverse ? 0.f : -1.f, high = inverse ? 1.f : 1.5f;
    for (int c = 0; c < 3; ++c) out_of_range += !(e[c] >= low && e[c] <= high);
  }
  EXPECT_EQ(bad_alpha, 0u);
  EXPECT_EQ(out_of_range, 0u);
  for (std::size_t i = 0; i < N; ++i) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_GE(grey(ref, i)[c], 0.f) << "entry " << i;
      EXPECT_LE(grey(ref, i)[c], 1.f) << "entry " << i;
      if (i > 0) {
        EXPECT_GE(grey(ref, i)[c], grey(ref, i - 1)[c]) << "entry " << i << " channel " << c;
      }
      EXPECT_NEAR(grey(ref, i)[c], grey(ref, i)[1], 1e-4) << "grey stays neutral at " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, ColorSpaceLutTable, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The fixed entries.

TEST(ColorSpaceLuts, SampleEntries) {
  struct Row {
    ColorSpaceLut table;
    Vec3 black, mid, white;  // entries (0,0,0), (32,32,32), (64,64,64)
  };
  const Row rows[] = {
      {ColorSpaceLut::aces_cct_ap1_forward, {0.093874, 0.093874, 0.093874}, {0.448569, 0.448569, 0.448569},
       {0.784588, 0.784588, 0.784588}},
      {ColorSpaceLut::aces_cct_ap1_inverse, {0, 0, 0}, {0.673381, 0.673365, 0.673365}, {1, 1, 1}},
      {ColorSpaceLut::dvr_wg_rec709_forward, {0, 0, 0}, {0.499992, 0.499992, 0.499992}, {1, 1, 1}},
      {ColorSpaceLut::dvr_wg_rec709_inverse, {0, 0, 0}, {0.500008, 0.500008, 0.500008}, {1, 1, 1}},
      {ColorSpaceLut::dvr_wg_intermediate_forward, {0, 0, 0}, {0.367971, 0.367971, 0.367971}, {1, 1, 1}},
      {ColorSpaceLut::dvr_wg_intermediate_inverse, {0, 0, 0}, {0.703975, 0.703975, 0.703975},
       {0.996948, 0.996948, 0.996948}},
      {ColorSpaceLut::cineon_log_forward, {0, 0, 0}, {0.458969, 0.458969, 0.458969}, {1, 1, 1}},
      {ColorSpaceLut::cineon_print_log_inverse, {0.092866, 0.092866, 0.092866}, {0.524926, 0.524926, 0.524926},
       {1, 1, 1}},
  };
  for (const Row& row : rows) {
    const LutDataRef& ref = color_space_lut(row.table);
    const std::pair<std::size_t, Vec3> samples[] = {{0, row.black}, {32, row.mid}, {64, row.white}};
    for (const auto& [i, expected] : samples) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(grey(ref, i)[c], expected[c], 1e-4)
            << kTables[static_cast<int>(row.table)].name << " entry " << i << " channel " << c;
      }
    }
  }
}

TEST(ColorSpaceLuts, DvrWgRec709GreyAxisMapsOntoItself) {
  for (auto table : {ColorSpaceLut::dvr_wg_rec709_forward, ColorSpaceLut::dvr_wg_rec709_inverse}) {
    const LutDataRef& ref = color_space_lut(table);
    for (std::size_t i = 0; i < N; ++i) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(grey(ref, i)[c], i / 64.0, 1e-5) << i;
    }
  }
}

// ---- Forward and inverse tables of one encoding.

void PrintTo(const Encoding& e, std::ostream* os) { *os << e.name; }

class ColorSpaceEncoding : public ::testing::TestWithParam<Encoding> {};

// Distinct codes stay distinct from the encoding's black up to its white: no clip.
TEST_P(ColorSpaceEncoding, ForwardGreyRisesFromBlackToWhite) {
  const Encoding& e = GetParam();
  const LutDataRef& ref = color_space_lut(e.forward);
  for (std::size_t i = 1; i < N; ++i) {
    if (i / 64.0 <= e.black) {
      EXPECT_EQ(grey(ref, i)[1], grey(ref, 0)[1]) << "below black, entry " << i;
    } else if ((i - 1) / 64.0 >= e.black) {
      EXPECT_GT(grey(ref, i)[1], grey(ref, i - 1)[1]) << "entry " << i;
    }
  }
}

// Between the forward table's black and white values the inverse takes every grey back.
TEST_P(ColorSpaceEncoding, ForwardThenInverseReturnsTheGreyInput) {
  const Encoding& e = GetParam();
  const LutDataRef& forward = color_space_lut(e.forward);
  const LutDataRef& inverse = color_space_lut(e.inverse);
  const double low = grey(forward, 0)[1], high = grey(forward, N - 1)[1];
  std::size_t checked = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const double w = grey(forward, i)[1];
    if (w <= low || w >= high) continue;
    ++checked;
    const Vec3 back = lookup(inverse, {w, w, w});
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[c], i / 64.0, 2.0 / 64.0) << "entry " << i << " channel " << c;
  }
  EXPECT_GT(checked, 55u);
}

// Inside its band the grey axis is the published curve, in both directions.
TEST(ColorSpaceLuts, GreyAxisFollowsThePublishedCurveInItsBand) {
  for (const Encoding& e : kEncodings) {
    if (e.band_low > e.band_high) continue;  // ACEScct has none
    const LutDataRef& forward = color_space_lut(e.forward);
    const LutDataRef& inverse = color_space_lut(e.inverse);
    std::size_t checked = 0;
    for (std::size_t i = 0; i < N; ++i) {
      const double v = i / 64.0;
      if (v >= e.band_low && v <= e.band_high) {
        ++checked;
        EXPECT_NEAR(grey(forward, i)[1], working_encode(e.decode(v)), 2e-6) << e.name << " forward entry " << i;
      }
      const double code = grey(inverse, i)[1];
      if (code >= e.band_low && code <= e.band_high && i > 0) {
        ++checked;
        EXPECT_NEAR(working_encode(e.decode(code)), i / 64.0, 1e-4) << e.name << " inverse entry " << i;
      }
    }
    EXPECT_GT(checked, 20u) << e.name;
  }
}

// Every entry is the published conversion: each channel through the grey curve that the table's
// own grey axis holds (the published curve inside its band), then the matrix in the linear light of
// the working curve, then the working curve with negative values passed through; the inverse the
// same steps backwards. No entry is clipped. A forward entry's channels sit on the grid, where the
// grey axis gives the curve itself: the matrix is held to 1e-5 there (pure AP1 red, green and blue
// at mid-grey exposure, entries 26,0,0 and so on, among them). Where a result's light lies between 0
// and 1e-3 the working curve's steep foot would magnify float rounding, so the light itself is
// compared there. The inverse reads the curve between grid entries, to 1e-3 here and for ACEScct to
// 1e-5 below.
TEST_P(ColorSpaceEncoding, EntriesFollowThePublishedConversion) {
  const Encoding& e = GetParam();
  const LutDataRef& forward = color_space_lut(e.forward);
  const LutDataRef& inverse = color_space_lut(e.inverse);
  const Mat3 from709 = inverted(e.to709);
  const auto tone = [&](int c, double v) {
    if (v <= e.band_high && e.band_low <= e.band_high) return working_encode(e.decode(std::max(v, e.band_low)));
    return along_grey(forward, c, v);
  };
  // Negative values pass through the working curve, as OpenColorIO's pass-through negative style leaves them.
  const auto encode = [](double lin) { return lin < 0.0 ? lin : std::pow(lin, 1.0 / 2.2); };
  const double darkest = grey(forward, 0)[1], brightest = grey(forward, N - 1)[1];
  double worst_forward = 0, worst_inverse = 0;
  std::array<std::size_t, 3> at_forward{}, at_inverse{};
  for (std::size_t b = 0; b < N; ++b) {
    for (std::size_t g = 0; g < N; ++g) {
      for (std::size_t r = 0; r < N; ++r) {
        const std::array<std::size_t, 3> index = {r, g, b};
        const Vec3 lin = mul(e.to709, Vec3{working_decode(grey(forward, r)[0]), working_decode(grey(forward, g)[1]),
                                           working_decode(grey(forward, b)[2])});
        const Vec3 back = mul(from709, Vec3{working_decode(r / 64.0), working_decode(g / 64.0), working_decode(b / 64.0)});
        for (int c = 0; c < 3; ++c) {
          const double got = entry(forward, r, g, b)[c];
          const double f = lin[c] > 0.0 && lin[c] < 1e-3 ? std::fabs(working_decode(got) - lin[c])
                                                        : std::fabs(got - encode(lin[c]));
          if (f > worst_forward) worst_forward = f, at_forward = index;
          // The inverse entry is the code whose grey gives the converted colour's channel, or
          // the grey curve's end where it never reaches it.
          const double want = std::clamp(working_encode(back[c]), darkest, brightest);
          const double i = std::fabs(tone(c, entry(inverse, r, g, b)[c]) - want);
          if (i > worst_inverse) worst_inverse = i, at_inverse = index;
        }
      }
    }
  }
  EXPECT_LT(worst_forward, 1e-5) << "forward entry " << at_forward[0] << "," << at_forward[1] << "," << at_forward[2];
  EXPECT_LT(worst_inverse, 1e-3) << "inverse entry " << at_inverse[0] << "," << at_inverse[1] << "," << at_inverse[2];
}

// The ACEScct grey curve is one cubic between consecutive fixed points (black, the mid-grey of
// each direction, white), read here from the forward grey axis through four entries of that
// stretch: with it, every inverse entry holds the published AP1 matrix (with its Bradford
// adaptation) to 1e-5, pure working red, green and blue among them.
TEST(ColorSpaceLuts, AcesCctInverseEntriesFollowThePublishedMatrixTo1e5) {
  const LutDataRef& forward = color_space_lut(ColorSpaceLut::aces_cct_ap1_forward);
  const LutDataRef& inverse = color_space_lut(ColorSpaceLut::aces_cct_ap1_inverse);
  const std::array<double, 4> knots = {0.0, 0.5, grey(inverse, 32)[1], 1.0};
  const auto curve = [&](double code) {
    std::size_t k = 0;
    while (k < 2 && code > knots[k + 1]) ++k;
    std::vector<std::size_t> nodes;
    for (std::size_t i = 0; i < N; ++i)
      if (i / 64.0 >= knots[k] && i / 64.0 <= knots[k + 1]) nodes.push_back(i);
    const std::array<std::size_t, 4> pick = {nodes.front(), nodes[nodes.size() / 3], nodes[2 * nodes.size() / 3],
                                             nodes.back()};
    double value = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      double weight = 1;
      for (std::size_t m = 0; m < 4; ++m)
        if (m != j) weight *= (code - pick[m] / 64.0) / (pick[j] / 64.0 - pick[m] / 64.0);
      value += weight * grey(forward, pick[j])[1];
    }
    return value;
  };
  const Mat3 from709 = inverted(kAp1To709);
  const double darkest = grey(forward, 0)[1], brightest = grey(forward, N - 1)[1];
  double worst = 0;
  std::array<std::size_t, 3> at{};
  for (std::size_t b = 0; b < N; ++b) {
    for (std::size_t g = 0; g < N; ++g) {
      for (std::size_t r = 0; r < N; ++r) {
        const Vec3 back = mul(from709, Vec3{working_decode(r / 64.0), working_decode(g / 64.0), working_decode(b / 64.0)});
        for (int c = 0; c < 3; ++c) {
          const double want = std::clamp(working_encode(back[c]), darkest, brightest);
          const double e = std::fabs(curve(entry(inverse, r, g, b)[c]) - want);
          if (e > worst) worst = e, at = {r, g, b};
        }
      }
    }
  }
  EXPECT_LT(worst, 1e-5) << "inverse entry " << at[0] << "," << at[1] << "," << at[2];
}

// Ramps through saturated working colours, into the encoding by the inverse table and back by the
// forward table (as the pipeline takes an input space in and out again): the colour comes back
// wherever the encoding's grey range holds it, and the response neither turns back nor bends
// sharply anywhere. Each channel is checked at 256 steps; a turn counts once it reverses by 0.01.
TEST_P(ColorSpaceEncoding, SaturatedRampsComeBackSmoothlyThroughBothTables) {
  const Encoding& e = GetParam();
  const LutDataRef& forward = color_space_lut(e.forward);
  const LutDataRef& inverse = color_space_lut(e.inverse);
  const Mat3 from709 = inverted(e.to709);
  // The grey range of the encoding, in working codes: the published sample entries.
  const double darkest = grey(forward, 0)[1], brightest = grey(forward, N - 1)[1];
  struct Ramp {
    Vec3 start;
    int channel;  // the channel that runs from 0 to 1
  };
  const Ramp ramps[] = {{{0.47, 0, 0.66}, 1}, {{0, 0.3, 0.8}, 0}, {{0.8, 0.25, 0}, 2},
                        {{0.25, 0.7, 0}, 2},  {{0, 0.6, 0.2}, 0}, {{0.6, 0, 0.2}, 1}};
  constexpr int kSteps = 256;
  for (const Ramp& ramp : ramps) {
    std::array<std::vector<double>, 3> out;
    double worst_identity = 0;
    for (int k = 0; k < kSteps; ++k) {
      Vec3 in = ramp.start;
      in[ramp.channel] = k / (kSteps - 1.0);
      const Vec3 got = lookup(forward, lookup(inverse, in));
      // Published matrix: the colour in the encoding's primaries, in working codes.
      const Vec3 own = mul(from709, Vec3{working_decode(in[0]), working_decode(in[1]), working_decode(in[2])});
      // Near black the working curve is too steep for any 65-point table: channels from 0.15.
      bool held = std::ranges::min(in) >= 0.15;
      for (double c : own) held = held && working_encode(c) > darkest + 0.01 && working_encode(c) < brightest - 0.01;
      for (int c = 0; c < 3; ++c) {
        out[c].push_back(got[c]);
        if (held) worst_identity = std::max(worst_identity, std::fabs(got[c] - in[c]));
      }
    }
    EXPECT_LT(worst_identity, 0.025) << e.name << " ramp of channel " << ramp.channel << " from " << ramp.start[0]
                                    << "," << ramp.start[1] << "," << ramp.start[2];
    for (int c = 0; c < 3; ++c) {
      EXPECT_LT(test::largest_bend(out[c]), 0.01) << e.name << " channel " << c << " of the ramp of channel " << ramp.channel;
      EXPECT_EQ(test::reversals(out[c], 0.01), 0) << e.name << " channel " << c << " of the ramp of channel "
                                                  << ramp.channel;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, ColorSpaceEncoding, ::testing::ValuesIn(kEncodings),
                         [](const auto& info) { return std::string(info.param.name); });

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

TEST(ColorSpaceLuts, CubeExportReadByOpenColorIoFollowsThePublishedConversion) {
  const auto dir = test::make_temp_dir("colour-luts");
  // Colours whose channels stay inside each encoding's band: DVR WG/Rec709 everywhere,
  // Cineon between codes 95 and 307.
  struct Case {
    const Encoding& encoding;
    std::array<std::pair<Vec3, double>, 4> points;  // input and tolerance (nodes, then between nodes)
  };
  const Case cases[] = {
      {kEncodings[1],
       {{{{0.5, 0.5, 0.5}, 5e-4}, {{0.625, 0.4375, 0.5}, 5e-4}, {{0.53, 0.57, 0.51}, 5e-3}, {{0.41, 0.36, 0.39}, 5e-3}}}},
      {kEncodings[3],
       {{{{0.25, 0.25, 0.25}, 5e-4}, {{0.125, 0.1875, 0.28125}, 5e-4}, {{0.2, 0.23, 0.27}, 5e-3}, {{0.13, 0.29, 0.17}, 5e-3}}}},
  };
  for (const Case& c : cases) {
    const Encoding& e = c.encoding;
    const auto cube = dir / (std::string(e.name) + ".cube");
    write_cube(cube, color_space_lut(e.forward));
    for (const auto& [in, tolerance] : c.points) {
      const Vec3 got = ociochecklut(cube, in);
      const Vec3 lin = mul(e.to709, Vec3{e.decode(in[0]), e.decode(in[1]), e.decode(in[2])});
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got[k], working_encode(lin[k]), tolerance) << e.name << " at " << in[0] << "," << in[1] << "," << in[2];
      }
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumidrex
