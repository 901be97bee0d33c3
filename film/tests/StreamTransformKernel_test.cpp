// "kernel_stream_transform_ext" launched through Kernel on the first OpenCL device: the
// transform function, the 3D table lookup, the impact mix and the source alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lumidrex/core/LutDataRef.h"
#include "lumidrex/core/kernels/types.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/StreamTransformKernel.h"
#include "lumidrex/state/ColorSpaceLuts.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

// Rec.709-style power curve with a linear toe.
constexpr QVRT_GammaParameters kRec709Gamma = {1, 0.45f, 0.018f, 4.5f, 0.099f, 1.099f, 0.081f};
// A log camera curve: log = 0.24719 * log10(5.555556 * lin + 0.052272) + 0.385537, straight below 0.010591.
constexpr QVRT_LogParameters kCameraLog = {
    1, 10.f, 0.247190f, 0.385537f, 5.555556f, 0.052272f, 0.010591f, 0.149658f, 5.367655f, 0.092809f, 3.32192809f};

struct Launch {
  QVRT_GammaParameters gamma = kRec709Gamma;
  QVRT_LogParameters log = kCameraLog;
  QVRT_TransformDirection direction = QVRT_Forward;
  bool lut_on = false;
  bool function_on = false;
  float impact = 1.0f;
};

using Pixels = std::vector<float>;  // RGBA, row by row

// A square-ish frame holding the given pixels (padded with grey).
struct Frame {
  std::uint64_t width = 0, height = 0;
  Pixels pixels;
};

Frame frame_of(Pixels pixels) {
  const std::size_t count = pixels.size() / 4;
  Frame f;
  f.width = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count)))));
  f.height = (count + f.width - 1) / f.width;
  pixels.resize(f.width * f.height * 4, 0.5f);
  f.pixels = std::move(pixels);
  return f;
}

// A 3D float RGBA texture of edge `size` from table entries (red fastest, then green, then blue).
std::shared_ptr<TextureHolder> table_texture(const void* queue, const LutDataRef& ref) {
  TextureDesc d;
  d.width = d.height = d.depth = ref.size;
  d.channels = ref.channels;
  d.pixel_format = TextureDesc::PixelFormat::float32;
  d.type = TextureDesc::Type::texture3d;
  return TextureHolder::Make(queue, d, ref.data);
}

// One table of fixed pseudo-random entries in [0, 1] (alpha too, to show it is never used).
struct Table {
  std::uint32_t size = 0;
  std::vector<float> entries;
  LutDataRef ref() const {
    LutDataRef r;
    r.present = 1;
    r.size = size;
    r.channels = 4;
    r.data = entries.data();
    return r;
  }
  const float* entry(std::uint32_t r, std::uint32_t g, std::uint32_t b) const {
    return &entries[((static_cast<std::size_t>(b) * size + g) * size + r) * 4];
  }
};

Table random_table(std::uint32_t size, unsigned seed) {
  Table t;
  t.size = size;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.f, 1.f);
  t.entries.resize(static_cast<std::size_t>(size) * size * size * 4);
  for (float& v : t.entries) v = unit(rng);
  return t;
}

// The table read by the numpy reference (table_lookup_reference.py) at each colour's red, green
// and blue, with the kernel's forward rescale in the forward direction.
std::vector<std::array<double, 3>> numpy_lookup(const LutDataRef& ref, QVRT_TransformDirection direction,
                                                const std::vector<std::array<double, 3>>& colours) {
  const auto dir = test::make_temp_dir("table-lookup");
  const auto block = dir / "table.bin";
  {
    std::ofstream f(block, std::ios::binary);
    const std::uint64_t header[2] = {ref.size, ref.channels};
    f.write(reinterpret_cast<const char*>(header), sizeof header);
    f.write(reinterpret_cast<const char*>(ref.data),
            static_cast<std::streamsize>(std::size_t{ref.size} * ref.size * ref.size * ref.channels * sizeof(float)));
  }
  std::ostringstream input;
  input.precision(9);
  for (const auto& c : colours) input << c[0] << ' ' << c[1] << ' ' << c[2] << '\n';
  int code = -1;
  const std::string out = test::run_capture(
      {test::python(), std::string(LUMIDREX_TESTING_DIR) + "/scripts/table_lookup_reference.py", block.string(),
       direction == QVRT_Forward ? "forward" : "inverse"},
      input.str(), &code);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(code, 0) << out;
  std::vector<std::array<double, 3>> rows;
  std::istringstream lines(out);
  for (std::array<double, 3> row{}; lines >> row[0] >> row[1] >> row[2];) rows.push_back(row);
  EXPECT_EQ(rows.size(), colours.size());
  rows.resize(colours.size());
  return rows;
}

// The red, green and blue of every pixel.
std::vector<std::array<double, 3>> colours_of(const Pixels& pixels) {
  std::vector<std::array<double, 3>> colours;
  for (std::size_t p = 0; p + 3 < pixels.size(); p += 4) colours.push_back({pixels[p], pixels[p + 1], pixels[p + 2]});
  return colours;
}

class StreamTransformKernel : public test::QueueFixture {
 protected:
  Pixels run(const Frame& source, const LutDataRef& table, const Launch& launch) {
    TextureDesc d;
    d.width = source.width;
    d.height = source.height;
    d.pixel_format = TextureDesc::PixelFormat::float32;
    const auto src = TextureHolder::Make(queue, d, source.pixels.data());
    const auto dst = TextureHolder::Make(queue, d);
    const auto lut = table_texture(queue, table);
    const math::float4x4 eye(arma::fill::eye);
    Kernel kernel(queue, "kernel_stream_transform_ext", src, dst, true);
    kernel.encode_handler = [&](CommandEncoder& e) {
      e.set(lut, 2);
      e.set(&launch.gamma, sizeof launch.gamma, 3);
      e.set(&launch.log, sizeof launch.log, 4);
      e.set(eye, 5);
      e.set(eye, 6);
      e.set(&launch.direction, sizeof launch.direction, 7);
      e.set(launch.lut_on, 8);
      e.set(launch.function_on, 9);
      e.set(launch.impact, 10);
      return CommandEncoder::Size{};
    };
    kernel.process();
    Pixels out;
    EXPECT_FALSE(dst->get_bytes(out));
    EXPECT_EQ(out.size(), source.pixels.size());

    // The host class, whose tables of up to 33 points are read into local memory once per
    // work group, gives the same frame.
    lumidrex::StreamTransformKernel::Options options;
    options.gamma = launch.gamma;
    options.log = launch.log;
    options.direction = launch.direction;
    options.lut_enabled = launch.lut_on;
    options.function_enabled = launch.function_on;
    options.impact = launch.impact;
    options.lut = lut;
    const auto shared = TextureHolder::Make(queue, d);
    lumidrex::StreamTransformKernel(queue, options, src, shared, true).process();
    Pixels same;
    EXPECT_FALSE(shared->get_bytes(same));
    EXPECT_EQ(same.size(), out.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < std::min(same.size(), out.size()); ++i)
      worst = std::max(worst, std::abs(static_cast<double>(same[i]) - out[i]));
    EXPECT_LE(worst, 1e-5) << "table of " << table.size << " points";
    return out;
  }
};

Pixels random_pixels(std::size_t count, float low, float high, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(low, high);
  Pixels p(count * 4);
  for (float& v : p) v = dist(rng);
  return p;
}

TEST_F(StreamTransformKernel, SwitchesOffAndFullImpactWriteTheSourceBack) {
  Pixels pixels = random_pixels(90, 0.f, 1.f, 7);
  for (float v : {0.f, 1.f, 0.018f, 0.5f}) pixels.insert(pixels.end(), {v, v, v, v});
  const Frame source = frame_of(pixels);
  ASSERT_GT(source.width * source.height, 90u);

  const Table table = random_table(5, 3);
  for (const auto direction : {QVRT_Forward, QVRT_Inverse}) {
    Launch launch;  // enabled records and a real table, but both switches off
    launch.direction = direction;
    EXPECT_EQ(run(source, table.ref(), launch), source.pixels) << direction;
  }
  // The host's fallback when no table is needed: the identity reference of size 1.
  EXPECT_EQ(run(source, LutDataRef{}, Launch{}), source.pixels);

  // Out of [0, 1] the full-impact mix still lands on the colour itself, up to rounding.
  const Frame wide = frame_of({-0.25f, 1.5f, 3.f, -2.f, 1.25f, -0.001f, 0.5f, 7.f});
  const Pixels out = run(wide, LutDataRef{}, Launch{});
  for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(out[i], wide.pixels[i], 1e-6) << i;
}

TEST_F(StreamTransformKernel, ZeroImpactGivesTheClampedInputAndTheSourceAlpha) {
  Pixels pixels = random_pixels(60, -0.5f, 1.5f, 11);
  pixels.insert(pixels.end(), {-3.f, 0.f, 1.f, -0.75f, 2.f, 0.5f, 1.0001f, 4.5f});
  const Frame source = frame_of(pixels);
  const Table table = random_table(4, 5);
  for (const auto direction : {QVRT_Forward, QVRT_Inverse}) {
    for (int switches = 0; switches < 4; ++switches) {
      Launch launch;
      launch.direction = direction;
      launch.lut_on = (switches & 1) != 0;
      launch.function_on = (switches & 2) != 0;
      launch.impact = 0.f;
      const Pixels out = run(source, table.ref(), launch);
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float in = source.pixels[i];
        const float expected = i % 4 == 3 ? in : std::clamp(in, 0.f, 1.f);
        ASSERT_EQ(out[i], expected) << "direction " << direction << " switches " << switches << " value " << i;
      }
    }
  }
}

std::string record_line(const float* fields, std::size_t count) {
  std::ostringstream s;
  s.precision(9);
  s << 1;
  for (std::size_t i = 0; i < count; ++i) s << ' ' << fields[i];
  return s.str();
}

// Rows of the numpy reference: gamma forward, gamma inverse, log forward, log inverse,
// log then gamma forward, gamma then log inverse.
std::vector<std::vector<double>> curve_reference(const Pixels& values) {
  std::ostringstream input;
  input.precision(9);
  input << record_line(&kRec709Gamma.base, 6) << '\n' << record_line(&kCameraLog.base, 10) << '\n';
  for (float v : values) input << v << ' ';
  input << '\n';
  int code = -1;
  const std::string out = test::run_capture(
      {test::python(), std::string(LUMIDREX_TESTING_DIR) + "/scripts/stream_curves_reference.py"}, input.str(), &code);
  EXPECT_EQ(code, 0) << out;
  std::vector<std::vector<double>> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream row(line);
    rows.emplace_back();
    for (double v; row >> v;) rows.back().push_back(v);
    EXPECT_EQ(rows.back().size(), values.size());
  }
  EXPECT_EQ(rows.size(), 6u);
  return rows;
}

TEST_F(StreamTransformKernel, FunctionSwitchAppliesTheCurvesInTheirOrder) {
  Pixels pixels;
  for (int i = 0; i < 96; ++i) pixels.push_back(-0.05f + 1.25f * static_cast<float>(i) / 95.f);
  // The breaks themselves take the curve branch.
  for (float v : {kRec709Gamma.lin_side_break, kRec709Gamma.gamma_side_break, kCameraLog.lin_side_break,
                  kCameraLog.log_side_break}) {
    pixels.push_back(v);
  }
  const Frame source = frame_of(pixels);
  const auto rows = curve_reference(source.pixels);
  ASSERT_EQ(rows.size(), 6u);

  struct Case {
    bool gamma, log;
    QVRT_TransformDirection direction;
    int row;
  };
  const Case cases[] = {{true, false, QVRT_Forward, 0}, {true, false, QVRT_Inverse, 1},
                        {false, true, QVRT_Forward, 2}, {false, true, QVRT_Inverse, 3},
                        {true, true, QVRT_Forward, 4},  {true, true, QVRT_Inverse, 5}};
  for (const Case& c : cases) {
    for (const float impact : {1.0f, 0.25f}) {
      Launch launch;
      launch.gamma.enabled = c.gamma;
      launch.log.enabled = c.log;
      launch.direction = c.direction;
      launch.function_on = true;
      launch.impact = impact;
      const Pixels out = run(source, LutDataRef{}, launch);
      for (std::size_t i = 0; i < out.size(); ++i) {
        const double in = source.pixels[i];
        if (i % 4 == 3) {
          ASSERT_EQ(out[i], source.pixels[i]) << "alpha " << i;
          continue;
        }
        const double clamped = std::clamp(in, 0.0, 1.0);
        const double expected = clamped + (rows[c.row][i] - clamped) * impact;
        ASSERT_NEAR(out[i], expected, 3e-5 * std::max(1.0, std::fabs(expected)))
            << "row " << c.row << " impact " << impact << " input " << in;
      }
    }
  }
}

TEST_F(StreamTransformKernel, ForwardTableRescalesBeforeTheLookup) {
  const Table table = random_table(5, 17);
  const std::uint32_t last = table.size - 1;
  // -0.01 meets coordinate 0 and 1.009 coordinate 1 on every axis; values past them clamp.
  Pixels corners;
  for (int k = 0; k < 8; ++k) {
    corners.insert(corners.end(), {k & 1 ? 1.009f : -0.01f, k & 2 ? 1.009f : -0.01f, k & 4 ? 1.009f : -0.01f, 0.3f});
    corners.insert(corners.end(), {k & 1 ? 1.5f : -0.7f, k & 2 ? 2.f : -0.02f, k & 4 ? 1.02f : -4.f, 1.2f});
  }
  Launch launch;
  launch.lut_on = true;
  Frame source = frame_of(corners);
  Pixels out = run(source, table.ref(), launch);
  for (std::size_t p = 0; p < 16; ++p) {
    const int k = static_cast<int>(p / 2);
    const float* e = table.entry(k & 1 ? last : 0, k & 2 ? last : 0, k & 4 ? last : 0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[p * 4 + c], e[c], 1e-6) << "corner " << k << " channel " << c;
    EXPECT_EQ(out[p * 4 + 3], source.pixels[p * 4 + 3]);
  }

  // Inside the range: trilinear at the rescaled coordinates, one axis each for red, green, blue.
  source = frame_of(random_pixels(120, -0.01f, 1.009f, 23));
  out = run(source, table.ref(), launch);
  const auto expected = numpy_lookup(table.ref(), QVRT_Forward, colours_of(source.pixels));
  for (std::size_t p = 0; p < out.size() / 4; ++p) {
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(out[p * 4 + c], expected[p][c], 2e-5) << "pixel " << p << " channel " << c;
    ASSERT_EQ(out[p * 4 + 3], source.pixels[p * 4 + 3]);
  }
}

TEST_F(StreamTransformKernel, InverseTableReadsAtTheClampedInput) {
  const Table table = random_table(6, 29);
  Launch launch;
  launch.lut_on = true;
  launch.direction = QVRT_Inverse;
  Pixels pixels = random_pixels(120, -0.2f, 1.2f, 31);
  pixels.insert(pixels.end(), {0.f, 1.f, 0.5f, 1.f, -0.01f, 1.009f, 0.25f, 1.f});
  const Frame source = frame_of(pixels);
  const Pixels out = run(source, table.ref(), launch);
  const auto expected = numpy_lookup(table.ref(), QVRT_Inverse, colours_of(source.pixels));
  for (std::size_t p = 0; p < out.size() / 4; ++p) {
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(out[p * 4 + c], expected[p][c], 2e-5) << "pixel " << p << " channel " << c;
    ASSERT_EQ(out[p * 4 + 3], source.pixels[p * 4 + 3]);
  }
  // Clamped inputs land on whole positions 6u - 0.5 without any rescale: (0, 1, 0.5) lies
  // halfway between two blue entries, (-0.01, 1.009, 0.25) on one entry.
  const std::size_t edge_pixel = 120;
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(out[edge_pixel * 4 + c], 0.5 * (table.entry(0, 5, 2)[c] + table.entry(0, 5, 3)[c]), 1e-6);
    EXPECT_NEAR(out[(edge_pixel + 1) * 4 + c], table.entry(0, 5, 1)[c], 1e-6);
  }
}

// A frame of several work groups and a 33-point table: the host class reads the table into
// local memory once per work group and runs sixteen pixels of a row per item.
TEST_F(StreamTransformKernel, WideFramesAndFullTablesMatchTheReference) {
  const Table table = random_table(33, 43);
  Launch launch;
  launch.lut_on = true;
  launch.direction = QVRT_Inverse;
  Frame source;
  source.width = 2100;
  source.height = 70;
  source.pixels = random_pixels(source.width * source.height, -0.1f, 1.1f, 47);
  const Pixels out = run(source, table.ref(), launch);
  Pixels picked;
  std::vector<std::size_t> at;
  for (std::size_t p = 0; p < out.size() / 4; p += 97) {
    picked.insert(picked.end(), &source.pixels[p * 4], &source.pixels[p * 4 + 4]);
    at.push_back(p);
  }
  const auto expected = numpy_lookup(table.ref(), QVRT_Inverse, colours_of(picked));
  for (std::size_t i = 0; i < at.size(); ++i)
    for (int c = 0; c < 3; ++c)
      ASSERT_NEAR(out[at[i] * 4 + c], expected[i][c], 2e-5) << "pixel " << at[i] << " channel " << c;
}

// The embedded tables as the host hands them over, forward tables forward and inverse tables
// inverse, each after the transform function, against the numpy lookup of the same table.
TEST_F(StreamTransformKernel, EmbeddedTablesMatchTheNumpyLookup) {
  Pixels pixels = random_pixels(64, 0.f, 1.f, 41);
  for (int i = 0; i <= 40; ++i) {  // the grey axis, highlights and shadows included
    const float v = static_cast<float>(i) / 40.f;
    pixels.insert(pixels.end(), {v, v, v, 1.f});
  }
  const Frame source = frame_of(pixels);
  struct Case {
    ColorSpaceLut table;
    QVRT_TransformDirection direction;
  };
  const Case cases[] = {{ColorSpaceLut::aces_cct_ap1_forward, QVRT_Forward},
                        {ColorSpaceLut::aces_cct_ap1_inverse, QVRT_Inverse},
                        {ColorSpaceLut::dvr_wg_rec709_forward, QVRT_Forward},
                        {ColorSpaceLut::dvr_wg_rec709_inverse, QVRT_Inverse},
                        {ColorSpaceLut::dvr_wg_intermediate_forward, QVRT_Forward},
                        {ColorSpaceLut::dvr_wg_intermediate_inverse, QVRT_Inverse},
                        {ColorSpaceLut::cineon_log_forward, QVRT_Forward},
                        {ColorSpaceLut::cineon_print_log_inverse, QVRT_Inverse}};
  // A plain power curve in place of the full record, so the host can follow it exactly.
  QVRT_GammaParameters square = {1, 2.f, -1.f, 1.f, 0.f, 1.f, -1.f};
  const auto curve = [](double v, QVRT_TransformDirection d) { return d == QVRT_Forward ? v * v : std::sqrt(v); };
  for (const Case& c : cases) {
    const LutDataRef& ref = color_space_lut(c.table);
    ASSERT_EQ(ref.present, 1u);
    Launch launch;
    launch.gamma = square;
    launch.log.enabled = 0;
    launch.direction = c.direction;
    launch.lut_on = true;
    launch.function_on = true;
    const Pixels out = run(source, ref, launch);
    auto colours = colours_of(source.pixels);
    for (auto& colour : colours)
      for (double& v : colour) v = curve(v, c.direction);
    const auto expected = numpy_lookup(ref, c.direction, colours);
    for (std::size_t p = 0; p < out.size() / 4; ++p) {
      for (int k = 0; k < 3; ++k)
        ASSERT_NEAR(out[p * 4 + k], expected[p][k], 5e-5) << static_cast<int>(c.table) << " pixel " << p;
      ASSERT_EQ(out[p * 4 + 3], source.pixels[p * 4 + 3]);
    }
  }

  // dvr_wg_rec709 keeps its grey entries at i / 64. A forward grey v meets grid position
  // 65 (v + 0.01) / 1.019 - 0.5, so these inputs land on the entries themselves.
  Pixels greys;
  for (int i = 0; i <= 64; ++i) {
    const float v = static_cast<float>((i + 0.5) * 1.019 / 65.0 - 0.01);
    greys.insert(greys.end(), {v, v, v, 1.f});
  }
  Launch launch;
  launch.lut_on = true;
  const Pixels out = run(frame_of(greys), color_space_lut(ColorSpaceLut::dvr_wg_rec709_forward), launch);
  for (int i = 0; i <= 64; ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[i * 4 + k], i / 64.0, 2e-5) << "grey entry " << i;
  }
}

}  // namespace
}  // namespace lumidrex
