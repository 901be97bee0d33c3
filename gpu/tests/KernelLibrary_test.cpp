// The device helpers of the kernel library against host references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "lumidrex/core/kernels/types.h"
#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

// Every Function below loads its kernel from this one program file.
constexpr const char* kProgram = "tests/kernel_library_tests.cl";

// Host counterpart of the device hash, compared bit for bit, so each shift and its order must
// match the kernel. Unsigned overflow wraps modulo 2^32, which the mixing relies on. Zero stays
// zero; 1 goes through 1025, 1041, 9369 and 9373 to 307143837.
std::uint32_t ref_hash(std::uint32_t x) {
  x += x << 10;
  x ^= x >> 6;
  x += x << 3;
  x ^= x >> 11;
  x += x << 15;
  return x;
}

// Keeps the low 23 bits as mantissa and sets the exponent of 1.0, which gives a float in [1, 2),
// then subtracts 1 for a result in [0, 1). For m = 0x400000 that is 1.5 - 1 = 0.5. The upper nine
// bits of m have no effect.
float ref_float_construct(std::uint32_t m) {
  m = (m & 0x007FFFFFu) | 0x3F800000u;
  float f;
  std::memcpy(&f, &m, 4);
  return f - 1.0f;
}

// Lets floats be compared by exact pattern, which also tells 0 from -0; memcpy avoids the
// undefined behaviour of a pointer cast.
std::uint32_t bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// NaN has all exponent bits set and a non-zero mantissa; infinity, 0x7F800000, has a zero mantissa
// and is not counted.
bool is_nan_bits(std::uint32_t u) { return (u & 0x7F800000u) == 0x7F800000u && (u & 0x007FFFFFu) != 0; }

// The element count comes from the size of the buffer, not from the caller; trailing bytes that do
// not fill a T are dropped.
template <class T>
std::vector<T> read(const std::shared_ptr<MemoryHolder>& memory) {
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(memory->get_bytes(bytes));
  std::vector<T> out(bytes.size() / sizeof(T));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

class KernelLibrary : public test::QueueFixture {};

TEST_F(KernelLibrary, HashAndRandomMatchTheHostForm) {
  std::vector<std::uint32_t> inputs = {0u, 1u, 2u, 0x3F800000u, 0x80000000u, 12345u, 0x7F7FFFFFu};
  std::mt19937 rng(7);
  // Rejected draws do not count, so the loop runs until 64 inputs are reached; the fixed seed
  // makes them the same on each run.
  while (inputs.size() < 64) {
    const std::uint32_t x = rng();
    // Random values of NaN bit patterns need not survive a float round trip: keep them out.
    if (!is_nan_bits(x) && !is_nan_bits(x * 3u + 1u) && !is_nan_bits(x ^ 0x9e3779b9u) && !is_nan_bits(~x))
      inputs.push_back(x);
  }
  const int n = static_cast<int>(inputs.size());
  auto in = MemoryHolder::Make(queue, inputs.data(), inputs.size() * 4, TextureDesc::kReadWrite);
  // Eight 4-byte words per input: hashes of one to four components, then the random floats made
  // from them.
  auto out = MemoryHolder::Make(queue, inputs.size() * 8 * 4);
  Function f(queue, "kernel_test_hash", true, kProgram);
  f.execute([&](CommandEncoder& e) {
    e.set(in, 0);
    e.set(out, 1);
    e.set(std::int32_t{n}, 2);
    return CommandEncoder::Size{inputs.size(), 1, 1};
  });
  const auto got = read<std::uint32_t>(out);

  EXPECT_EQ(got[0], 0u);  // hash(0)
  EXPECT_EQ(got[4], 0u);  // random(0.0) is 0.0
  for (int i = 0; i < n; ++i) {
    const std::uint32_t x = inputs[i], y = x * 3u + 1u, z = x ^ 0x9e3779b9u, w = ~x;
    const std::uint32_t* o = &got[static_cast<std::size_t>(i) * 8];
    // Each further component is hashed on its own and xored into x before the outer hash.
    const std::uint32_t h2 = ref_hash(x ^ ref_hash(y));
    const std::uint32_t h3 = ref_hash(x ^ ref_hash(y) ^ ref_hash(z));
    const std::uint32_t h4 = ref_hash(x ^ ref_hash(y) ^ ref_hash(z) ^ ref_hash(w));
    ASSERT_EQ(o[0], ref_hash(x)) << x;
    ASSERT_EQ(o[1], h2) << x;
    ASSERT_EQ(o[2], h3) << x;
    ASSERT_EQ(o[3], h4) << x;
    ASSERT_EQ(o[4], bits(ref_float_construct(ref_hash(x)))) << x;
    ASSERT_EQ(o[5], bits(ref_float_construct(h2))) << x;
    ASSERT_EQ(o[6], bits(ref_float_construct(h3))) << x;
    ASSERT_EQ(o[7], bits(ref_float_construct(h4))) << x;
    for (int k = 4; k < 8; ++k) {
      float r;
      std::memcpy(&r, &o[k], 4);
      ASSERT_GE(r, 0.0f);
      ASSERT_LT(r, 1.0f);
    }
  }
}

TEST_F(KernelLibrary, LinearLogAndPowCurves) {
  struct Case {
    float value, slope, offset;
    QVRT_TransformDirection direction;
    float opacity;
  };
  // Together the cases cover both directions and none, a zero slope, and opacities at, inside and
  // beyond the limits of [0, 1].
  const std::vector<Case> cases = {
      {0.5f, 0.0f, 1.0f, QVRT_Forward, 1.0f},   // slope 0: log unchanged, pow gives 1
      {0.5f, 2.0f, 1.0f, QVRT_None, 1.0f},      // no direction: both unchanged
      {0.25f, 2.0f, 1.0f, QVRT_Forward, 1.0f},  // 2^(0.5 - 1); 0.25^2
      {0.25f, 2.0f, 1.0f, QVRT_Inverse, 0.0f},  // (log2 0.25 + 1) / 2; square root; opacity 0
      {3.0f, 0.5f, -1.0f, QVRT_Inverse, 0.5f},  // opacity half way
      {0.8f, 1.5f, 0.2f, QVRT_Forward, 2.0f},   // opacity clamps at 1
  };
  std::vector<float> packed, opacity;
  for (const auto& c : cases) {
    // The kernel gets each case as four floats, with the direction converted to float; opacity
    // travels in a buffer of its own.
    packed.insert(packed.end(), {c.value, c.slope, c.offset, static_cast<float>(c.direction)});
    opacity.push_back(c.opacity);
  }
  const int n = static_cast<int>(cases.size());
  auto in = MemoryHolder::Make(queue, packed.data(), packed.size() * 4, TextureDesc::kReadWrite);
  auto op = MemoryHolder::Make(queue, opacity.data(), opacity.size() * 4, TextureDesc::kReadWrite);
  auto out = MemoryHolder::Make(queue, cases.size() * 6 * 4);
  Function f(queue, "kernel_test_curves", true, kProgram);
  f.execute([&](CommandEncoder& e) {
    e.set(in, 0);
    e.set(op, 1);
    e.set(out, 2);
    e.set(std::int32_t{n}, 3);
    return CommandEncoder::Size{cases.size(), 1, 1};
  });
  const auto got = read<float>(out);

  // The tolerance is absolute up to an expected value of 1 and relative above it: 2e-5 for 0.25,
  // but 2e-3 for 100. Device exp2, log2 and pow may differ slightly from the host's.
  const auto near = [](double expected, float actual) {
    return std::fabs(expected - actual) <= 2e-5 * std::max(1.0, std::fabs(expected));
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const double v = c.value, s = c.slope, o = c.offset;
    double log_r = v, pow_r = v;
    if (c.direction == QVRT_Forward) {
      // Slope 0 is a special case for the log curve only; pow needs none, as v to the power 0 is
      // 1.
      log_r = s == 0.0 ? v : std::exp2(v * s - o);
      pow_r = std::pow(v, s);
    } else if (c.direction == QVRT_Inverse) {
      log_r = s == 0.0 ? v : (std::log2(v) + o) / s;
      pow_r = std::pow(v, 1.0 / s);
    }
    const double t = std::clamp(static_cast<double>(c.opacity), 0.0, 1.0);
    // Smoothstep of the clamped opacity, used as the blend weight. At opacity 0.5, k = 0.25 * 2 =
    // 0.5, so the fifth case, with 3 to the power 2 = 9, blends to 3 + 6 * 0.5 = 6.
    const double k = t * t * (3 - 2 * t);
    const float* g = &got[i * 6];
    EXPECT_TRUE(near(log_r, g[0])) << i << ": " << log_r << " vs " << g[0];
    EXPECT_TRUE(near(pow_r, g[1])) << i << ": " << pow_r << " vs " << g[1];
    // Items 2 and 3 must repeat the curves of items 0 and 1; only items 4 and 5 are blended by
    // opacity.
    EXPECT_TRUE(near(log_r, g[2])) << i;
    EXPECT_TRUE(near(pow_r, g[3])) << i;
    EXPECT_TRUE(near(v + (log_r - v) * k, g[4])) << i << ": " << g[4];
    EXPECT_TRUE(near(v + (pow_r - v) * k, g[5])) << i << ": " << g[5];
  }
  // These indices count six results per case, so got[19] is item 1 of case 3. They are stricter
  // than the tolerance above where the input must come back unchanged.
  EXPECT_EQ(got[0], 0.5f);      // slope 0 leaves linear_log's input as it is
  EXPECT_EQ(got[6], 0.5f);      // QVRT_None
  EXPECT_EQ(got[7], 0.5f);
  EXPECT_NEAR(got[19], 0.5f, 1e-6f);  // linear_pow inverse with slope 2 is the square root
}

// The vector log2 of the lane curves against the exact logarithm (double precision on the
// host): within one float ulp of it at every finite positive input, and the limits at 0,
// infinity, negative values and NaN.
TEST_F(KernelLibrary, LanesLog2IsWithinAnUlp) {
  const float inf = std::numeric_limits<float>::infinity();
  // Hand-picked inputs: powers of two, the floats next to 1 and around sqrt(2), and the ends of
  // the range down to 0x1p-149, the smallest positive float.
  std::vector<float> in = {1.0f, 2.0f, 0.5f, 1024.0f, 0x1p-126f, 0x1p127f, 1.41421354f, 1.41421366f, 0.70710677f,
                           std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f), 1.0001f, 0.9999f, 3.0f, 0.1f,
                           1e-3f, 65504.0f, 0x1p-149f, 0x1.8p-140f, std::numeric_limits<float>::max()};
  // Counts the 20 hand-picked and 4000 random inputs. The special values follow directly, so this
  // is also the index of the first of them.
  const std::size_t finite = in.size() + 4000;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_real_distribution<float> near_one(0.97f, 1.03f);
  while (in.size() < finite) {
    // Odd positions spread over many exponents; even ones stay near 1, where the logarithm
    // approaches 0 and an ulp becomes very small.
    in.push_back(in.size() % 2 ? std::ldexp(mantissa(rng), exponent(rng)) : near_one(rng));
  }
  const std::vector<float> special = {0.0f, inf, -1.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), -inf};
  in.insert(in.end(), special.begin(), special.end());
  while (in.size() % 16 != 0) in.push_back(1.0f);
  // A work item handles sixteen floats, so the padding above fills the last group: 4026 values
  // become 4032, or 252 items. Without it the division would drop the tail, special values
  // included.
  const std::size_t bytes = in.size() * sizeof(float);
  auto source = MemoryHolder::Make(queue, in.data(), bytes, TextureDesc::kReadWrite);
  auto out = MemoryHolder::Make(queue, bytes);
  Function f(queue, "kernel_test_lanes_log2", true, kProgram);
  f.execute([&](CommandEncoder& e) {
    e.set(source, 0);
    e.set(out, 1);
    e.set(static_cast<std::int32_t>(in.size() / 16), 2);
    return CommandEncoder::Size{in.size() / 16, 1, 1};
  });
  const auto got = read<float>(out);
  for (std::size_t i = 0; i < finite; ++i) {
    const double exact = std::log2(static_cast<double>(in[i]));
    const float rounded = static_cast<float>(exact);
    // The size of one float step at the expected result. A logarithm of 3 steps toward 7 and
    // allows 2^-22; one of 0 steps toward 1 and allows only the smallest subnormal.
    const double ulp = std::fabs(static_cast<double>(std::nextafter(rounded, 2.0f * rounded + 1.0f)) - rounded);
    EXPECT_LE(std::fabs(got[i] - exact), ulp) << std::hexfloat << in[i] << " gives " << got[i] << ", not " << exact;
  }
  // The checks follow the order of the special list: 0, infinity, -1, -0, NaN, -infinity.
  const float* s = &got[finite];
  EXPECT_EQ(s[0], -inf);
  EXPECT_EQ(s[1], inf);
  EXPECT_TRUE(std::isnan(s[2]));
  EXPECT_EQ(s[3], -inf);  // -0 is zero
  EXPECT_TRUE(std::isnan(s[4]));
  EXPECT_TRUE(std::isnan(s[5]));
}

TEST_F(KernelLibrary, ConversionsMatrixAndTexelCoordinates) {
  // A single work item writes 26 floats in the order of the expected list, so a new check changes
  // the kernel, this count and the list together.
  auto out = MemoryHolder::Make(queue, 26 * 4);
  Function f(queue, "kernel_test_misc", true, kProgram);
  f.execute([&](CommandEncoder& e) {
    e.set(out, 0);
    return CommandEncoder::Size{1, 1, 1};
  });
  const auto got = read<float>(out);
  const std::vector<float> expected = {
      -1, 2,                     // to_int2 truncates toward zero
      3,  0, 7,                  // to_uint3
      7,                         // to_float4 of an int fills every component
      -2,                        // to_float3 of an int3
      0.75f,                     // fract(-0.25)
      0.299f,                    // lum of red
      -2, -2, -2,                // matrix rows times (1, 0, -1)
      6,  7,                     // m23 and entries2[2][0] see the rows
      1.0f - 1.0f / 8388608.0f,  // float_construct keeps 23 bits: just below 1
      0,                         // float_construct(0)
      0,  1,                     // a one-pixel axis maps to 0, the last pixel to 1
      0.5f, 1, 0,                // 3D coordinates
      1,  0,                     // inside, then outside in depth
      1.25f,                     // compress
      8,  12};                   // entries by row stride 4, size of Size
  // A length mismatch stops the test before the loop can index past the end of got.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(got[i], expected[i]) << "item " << i;
}

}  // namespace
}  // namespace lumidrex
