#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/gpu/CLutCubeOutput.h"
#include "lumidrex/gpu/CLutIdentity.h"
#include "lumidrex/gpu/CLutInput.h"
#include "lumidrex/gpu/CLutTransform.h"
#include "lumidrex/testing/CLutFixture.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string write_cube(const CLutCubeOutput& output) {
  std::ostringstream out;
  out << output;
  return out.str();
}

struct CubeCase {
  std::int32_t choice;
  std::uint64_t points;
  std::string size_line;
  std::size_t data_lines;
};

class CubeOutputTest : public test::QueueFixture {};

// The exported form: a Hald 256 identity at each size, checked line by line and read back by
// OpenColorIO and by FFmpeg as an identity.
TEST_F(CubeOutputTest, HaldIdentityWritesIdentityCubesThatOtherToolsRead) {
  const CLutHaldIdentity hald(queue, 256, false);
  const auto dir = test::make_temp_dir("clut-cube");
  const std::vector<CubeCase> cases = {
      {0, 17, "# LUT SIZE 17x17x17, 4624, 78608", 4913},
      {1, 33, "# LUT SIZE 33x33x33, 17424, 574992", 35937},
      {2, 65, "# LUT SIZE 65x65x65, 67600, 4394000", 274625},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    const CLutCubeOutput output(queue, hald, c.choice, "Identity", "");
    EXPECT_EQ(output.get_size(), c.points);
    const std::string text = write_cube(output);
    ASSERT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const auto lines = lines_of(text);
    const std::vector<std::string> header = {"# Lumidrex Core Generator v.1",
                                             "",
                                             "TITLE \"Identity\"",
                                             c.size_line,
                                             "LUT_3D_SIZE " + std::to_string(c.points),
                                             "",
                                             "# Data domain",
                                             "DOMAIN_MIN 0 0 0",
                                             "DOMAIN_MAX 1 1 1",
                                             "",
                                             "# LUT data points begin"};
    ASSERT_EQ(lines.size(), header.size() + c.data_lines + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + header.size()), header);
    EXPECT_EQ(lines[header.size()], "0.000000 0.000000 0.000000");
    EXPECT_EQ(lines[lines.size() - 2], "1.000000 1.000000 1.000000");
    EXPECT_EQ(lines.back(), "#LUT data points end");
    // Line r + N g + N^2 b holds (r, g, b) / (N - 1). N - 1 is a power of two, so the exact
    // values have at most six decimals and the text is exactly theirs.
    const std::uint64_t n = c.points;
    for (std::uint64_t i = 0; i < c.data_lines; ++i) {
      char expected[96];
      const double last = static_cast<double>(n - 1);
      std::snprintf(expected, sizeof expected, "%.6f %.6f %.6f", (i % n) / last, (i / n % n) / last,
                    (i / n / n) / last);
      ASSERT_EQ(lines[header.size() + i], expected) << "line " << i;
    }

    const std::string path = (dir / ("identity" + std::to_string(n) + ".cube")).string();
    {
      std::ofstream file(path, std::ios::trunc);
      file << output;
      ASSERT_TRUE(file);
    }

    // OpenColorIO: points on and between the lattice come back unchanged.
    for (const auto& rgb : std::vector<std::array<double, 3>>{
             {0, 0, 0}, {1, 1, 1}, {0.25, 0.5, 0.75}, {0.123456, 0.654321, 0.999}, {0.01, 0.9, 0.33}}) {
      int code = -1;
      char r[32], g[32], b[32];
      std::snprintf(r, sizeof r, "%.6f", rgb[0]);
      std::snprintf(g, sizeof g, "%.6f", rgb[1]);
      std::snprintf(b, sizeof b, "%.6f", rgb[2]);
      const std::string got = test::run_capture({"ociochecklut", path, r, g, b}, {}, &code);
      ASSERT_EQ(code, 0) << got;
      double out[3] = {-1, -1, -1};
      ASSERT_EQ(std::sscanf(got.c_str(), "%lf %lf %lf", &out[0], &out[1], &out[2]), 3) << got;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], rgb[k], 1e-5) << got;
    }

    // FFmpeg: random float pixels through lut3d come back within 1e-5.
    constexpr int kWidth = 16, kHeight = 8;
    std::vector<float> planes(3 * kWidth * kHeight);
    std::uint32_t seed = 12345;
    for (float& v : planes) {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<float>(seed >> 8) / 16777216.0f;
    }
    std::string input(planes.size() * 4, '\0');
    std::memcpy(input.data(), planes.data(), input.size());
    int code = -1;
    const std::string filtered = test::run_capture(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "gbrpf32le", "-s",
         std::to_string(kWidth) + "x" + std::to_string(kHeight), "-i", "-", "-vf", "lut3d=file=" + path, "-f",
         "rawvideo", "-pix_fmt", "gbrpf32le", "-"},
        input, &code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(filtered.size(), input.size());
    std::vector<float> back(planes.size());
    std::memcpy(back.data(), filtered.data(), filtered.size());
    for (std::size_t i = 0; i < planes.size(); ++i) ASSERT_NEAR(back[i], planes[i], 1e-5) << i;

    // testsrc2 through the LUT is the picture without it. Float planes: FFmpeg's 8-bit path
    // truncates its interpolated values, so even an exact identity file can lose one step there.
    const auto render = [&](bool with_lut) {
      const std::string filters = with_lut ? "format=gbrpf32le,lut3d=file=" + path : "format=gbrpf32le";
      int rc = -1;
      const std::string frame = test::run_capture({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi",
                                                   "-i", "testsrc2=size=96x64:rate=1", "-frames:v", "1", "-vf",
                                                   filters, "-f", "rawvideo", "-pix_fmt", "gbrpf32le", "-"},
                                                  {}, &rc);
      EXPECT_EQ(rc, 0);
      std::vector<float> pixels(frame.size() / 4);
      std::memcpy(pixels.data(), frame.data(), pixels.size() * 4);
      return pixels;
    };
    const auto plain = render(false), through = render(true);
    ASSERT_EQ(plain.size(), 96u * 64 * 3);
    ASSERT_EQ(through.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_NEAR(through[i], plain[i], 1e-5) << i;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(CubeOutputTest, TitleAndCommentsLines) {
  const CLut3DIdentity cube(queue, 5, false);
  const auto header_of = [&](const std::string& title, const std::string& comments) {
    const auto lines = lines_of(write_cube(CLutCubeOutput(queue, cube, 0, title, comments)));
    return std::vector<std::string>(lines.begin(), lines.begin() + 8);
  };
  EXPECT_EQ(header_of("Look", ""),
            (std::vector<std::string>{"# Lumidrex Core Generator v.1", "", "TITLE \"Look\"",
                                      "# LUT SIZE 17x17x17, 4624, 78608", "LUT_3D_SIZE 17", "", "# Data domain",
                                      "DOMAIN_MIN 0 0 0"}));
  EXPECT_EQ(header_of("Look", "# made by a test"),
            (std::vector<std::string>{"# Lumidrex Core Generator v.1", "", "TITLE \"Look\"", "", "# made by a test",
                                      "", "# LUT SIZE 17x17x17, 4624, 78608", "LUT_3D_SIZE 17"}));
  // Quotes stay; line breaks in a title cannot start header lines of their own.
  EXPECT_EQ(header_of("Say \"cheese\"", "")[2], "TITLE \"Say \"cheese\"\"");
  const auto injected = header_of("A\r\nLUT_3D_SIZE 2\nB", "");
  EXPECT_EQ(injected[2], "TITLE \"A  LUT_3D_SIZE 2 B\"");
  EXPECT_EQ(injected[3], "# LUT SIZE 17x17x17, 4624, 78608");

  EXPECT_THROW(CLutCubeOutput(queue, cube, 3, "x", ""), std::invalid_argument);
  EXPECT_THROW(CLutCubeOutput(queue, cube, -1, "x", ""), std::invalid_argument);
  EXPECT_EQ(cube_lut_points(1), 33u);
}

TEST_F(CubeOutputTest, ValuesAreWrittenUnclamped) {
  // A 17-point cube whose first entry holds (1.5, -0.25, -1/255) and all others zero.
  std::vector<float> data(17 * 17 * 17 * 4, 0.0f);
  data[0] = 1.5f;
  data[1] = -0.25f;
  data[2] = -1.0f / 255.0f;
  CLutCubeInput cube(queue);
  ASSERT_FALSE(cube.load_lut(data, 17));
  const CLutCubeOutput output(queue, cube, 0, "", "");
  std::ostringstream out;
  out << output;
  const auto lines = lines_of(out.str());
  EXPECT_EQ(lines[2], "TITLE \"\"");
  EXPECT_EQ(lines[11], "1.500000 -0.250000 -0.003922");
  EXPECT_EQ(lines[12], "0.000000 0.000000 0.000000");
  // The stream is left in fixed notation with six digits, and a second write gives the same text.
  EXPECT_TRUE(out.flags() & std::ios::fixed);
  EXPECT_EQ(out.precision(), 6);
  EXPECT_EQ(write_cube(output), out.str());
}

// Each value's text is snprintf's "%.6f": every 4099th float bit pattern (a million values of
// every magnitude and both signs, the infinities and NaNs among them) and the ties at the
// seventh decimal, which round half to even.
TEST(CubeValueText, IsPrintfsSixDecimals) {
  std::vector<float> values = {0.0f,        -0.0f,    1.0f / 128, 3.0f / 128, -5.0f / 128, 0x1p-21f,
                               0x1p-149f,   0x1p23f - 0.5f, 0x1p23f, 0x1p24f, 0.0000005f, -0.0000015f,
                               FLT_MAX,     -std::numeric_limits<float>::quiet_NaN()};
  for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 4099) {
    const auto pattern = static_cast<std::uint32_t>(bits);
    float v = 0.0f;
    std::memcpy(&v, &pattern, sizeof v);
    values.push_back(v);
  }
  std::size_t wrong = 0;
  for (const float v : values) {
    char got[kCubeValueChars + 1] = {}, want[64];
    char* end = cube_value_text(got, v);
    ASSERT_LE(end - got, static_cast<std::ptrdiff_t>(kCubeValueChars));
    std::snprintf(want, sizeof want, "%.6f", static_cast<double>(v));
    if (std::string(got, end) != want && ++wrong < 10) ADD_FAILURE() << std::string(got, end) << " for " << want;
  }
  EXPECT_EQ(wrong, 0u);
}

// Every data line is C's "%.6f" of the LUT's values: ties at the seventh decimal, tiny and huge
// values, negative zero, the infinities and NaN among values of every magnitude.
TEST_F(CubeOutputTest, DataLinesHoldPrintfsSixDecimals) {
  constexpr std::size_t n = 17, entries = n * n * n;
  std::vector<float> data(entries * 4, 1.0f);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-30, 40);
  for (float& v : data) v = std::ldexp(mantissa(random), exponent(random));
  const float special[] = {0.0f,      -0.0f,       1.0f / 128,   3.0f / 128, -1.0f / 128, 0.5e-6f, -0.4e-6f,
                           1e-30f,    123456.789f, -98765.4321f, 1e20f,      -FLT_MAX,    FLT_MAX, 0.1f,
                           2.0f / 3, 0.0000015f, 9.9999995f,  -7.0000005f};
  for (std::size_t k = 0; k < std::size(special); ++k) data[k / 3 * 4 + k % 3] = special[k];
  // The infinities and NaN in the last entry (its neighbours read them with weight 0: NaN).
  const std::size_t last = (entries - 1) * 4;
  data[last] = std::numeric_limits<float>::infinity();
  data[last + 1] = -std::numeric_limits<float>::infinity();
  data[last + 2] = std::numeric_limits<float>::quiet_NaN();
  CLutCubeInput cube(queue);
  ASSERT_FALSE(cube.load_lut(data, n));

  const auto lines = lines_of(write_cube(CLutCubeOutput(queue, cube, 0, "", "")));
  const CLutTransform written(queue, cube, CLut::Type::lut_3d, n, StreamColorSpace{}, QVRT_None, true, {});
  std::vector<float> values;
  ASSERT_FALSE(written.get_texture()->get_bytes(values));
  ASSERT_EQ(values.size(), entries * 4);
  ASSERT_EQ(lines.size(), 11 + entries + 1);
  for (std::size_t i = 0; i < entries; ++i) {
    char expected[512];
    std::snprintf(expected, sizeof expected, "%.6f %.6f %.6f", values[i * 4], values[i * 4 + 1], values[i * 4 + 2]);
    ASSERT_EQ(lines[11 + i], expected) << "entry " << i;
  }
  const std::string text = write_cube(CLutCubeOutput(queue, cube, 0, "", ""));
  for (const char* printed :
       {" -0.000000", " 0.007812", " 0.023438 ", "-0.007812 ", "340282346638528859811704183484516925440.000000"})
    EXPECT_NE(text.find(printed), std::string::npos) << printed;
  EXPECT_EQ(lines[11 + entries - 1].substr(0, 9), "inf -inf ");
}

}  // namespace
}  // namespace lumidrex
