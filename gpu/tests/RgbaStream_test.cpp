// RGBA frames to textures and back, from host memory and from OpenCL buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/RgbaStream.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using PF = TextureDesc::PixelFormat;

// A program whose frame kernels double every value (and whose custom ones triple it).
constexpr const char* kDoubling = "tests/kernel_library_tests.cl";

// The same size and seed give the same frame again. Values run from -4 to 4, so a transfer that
// clamps to 0..1 would show.
std::vector<float> frame_of(std::uint64_t w, std::uint64_t h, unsigned seed) {
  std::vector<float> frame(w * h * 4);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-4.0f, 4.0f);
  for (auto& v : frame) v = d(rng);
  return frame;
}

// Gives the buffer's handle the pointer type that the stream classes take for host and device
// frames alike. Pass it with the device flag set; it is not host memory to read through.
float* device(const std::shared_ptr<MemoryHolder>& memory) { return static_cast<float*>(memory->get_memory()); }

// get_length counts bytes, hence the division by four. get_bytes returns an error value that is
// false on success, so a failed read fails the test here.
std::vector<float> read(const std::shared_ptr<MemoryHolder>& memory) {
  std::vector<float> out(memory->get_length() / 4);
  EXPECT_FALSE(memory->get_bytes(out.data(), out.size() * 4));
  return out;
}

// Within the precision of half floats (11 significant bits).
::testing::AssertionResult within_half(const std::vector<float>& expected, const std::vector<float>& actual) {
  if (expected.size() != actual.size()) return ::testing::AssertionFailure() << "sizes differ";
  // Rounding to 11 significant bits moves a value by at most 1/2048 of itself, for example 0.00195
  // at 4.0. The added 1e-7 covers values near zero, where half floats have a fixed spacing of
  // about 6e-8 and a relative bound would be too tight.
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (std::fabs(expected[i] - actual[i]) > std::fabs(expected[i]) / 2048.0f + 1e-7f)
      return ::testing::AssertionFailure() << "value " << i << ": " << actual[i] << " instead of " << expected[i];
  return ::testing::AssertionSuccess();
}

// Takes its vector by value, so the caller's frame stays as it was and can be scaled again.
std::vector<float> scaled(std::vector<float> v, float k) {
  for (auto& x : v) x *= k;
  return v;
}

class RgbaStream : public test::QueueFixture {};

TEST_F(RgbaStream, HostFrameRoundTripExactInFloatWithinHalfPrecisionInHalf) {
  const std::uint64_t w = 1920, h = 1080;
  const auto frame = frame_of(w, h, 1);

  Rgba2Texture in(queue, frame.data(), w, h, false, false, Rgba2Texture::kDefaultKernel, true);
  const auto texture = in.get_texture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->get_desc().width, w);
  EXPECT_EQ(texture->get_height(), h);
  EXPECT_EQ(texture->get_pixel_format(), PF::float32);
  EXPECT_EQ(texture->get_type(), TextureDesc::Type::texture2d);
  EXPECT_FALSE(in.get_custom_kernel());
  std::vector<float> back(frame.size(), 0.0f);
  // Constructing the temporary does the whole transfer: no further call follows, and the host
  // vector is compared on the next line.
  RgbaFromTexture(queue, back.data(), texture, false, false, RgbaFromTexture::kDefaultKernel, true);
  EXPECT_EQ(back, frame);

  Rgba2Texture half(queue, frame.data(), w, h, false, true, Rgba2Texture::kDefaultKernel, true);
  ASSERT_EQ(half.get_texture()->get_pixel_format(), PF::half_float);
  std::vector<float> from_half(frame.size(), 0.0f);
  RgbaFromTexture(queue, from_half.data(), half.get_texture(), false, true, RgbaFromTexture::kDefaultKernel, true);
  EXPECT_TRUE(within_half(frame, from_half));
  // The texture's own format decides: a half texture is converted even without the flag.
  std::vector<float> unflagged(frame.size(), 0.0f);
  RgbaFromTexture(queue, unflagged.data(), half.get_texture(), false, false, RgbaFromTexture::kDefaultKernel, true);
  EXPECT_EQ(unflagged, from_half);
}

TEST_F(RgbaStream, DeviceFrameRoundTrip) {
  const std::uint64_t w = 1920, h = 1080;
  const auto frame = frame_of(w, h, 2);
  // Lengths are in bytes: four for each float, 16 for each pixel.
  const auto source = MemoryHolder::Make(queue, frame.data(), frame.size() * 4, TextureDesc::kReadWrite);
  const auto target = MemoryHolder::Make(queue, frame.size() * 4);

  Rgba2Texture in(queue, device(source), w, h, true, false, Rgba2Texture::kDefaultKernel, true);
  RgbaFromTexture(queue, device(target), in.get_texture(), true, false, RgbaFromTexture::kDefaultKernel, true);
  EXPECT_EQ(read(target), frame);

  Rgba2Texture half(queue, device(source), w, h, true, true, Rgba2Texture::kDefaultKernel, true);
  ASSERT_EQ(half.get_texture()->get_pixel_format(), PF::half_float);
  RgbaFromTexture(queue, device(target), half.get_texture(), true, true, RgbaFromTexture::kDefaultKernel, true);
  EXPECT_TRUE(within_half(frame, read(target)));
}

TEST_F(RgbaStream, KernelRunsOnlyWhereADeviceCopyCannotDoTheJob) {
  const std::uint64_t w = 13, h = 7;
  const auto frame = frame_of(w, h, 3);
  const auto doubled = scaled(frame, 2.0f), tripled = scaled(frame, 3.0f);
  const auto source = MemoryHolder::Make(queue, frame.data(), frame.size() * 4, TextureDesc::kReadWrite);
  // Reads the texture's own contents, without a RgbaFromTexture whose kernel could change the
  // values a second time.
  const auto texture_values = [](const Rgba2Texture& r) {
    std::vector<float> v;
    EXPECT_FALSE(r.get_texture()->get_bytes(v));
    return v;
  };

  // Into textures: only a float texture from an OpenCL buffer with the standard kernel is a copy.
  const auto k = Rgba2Texture::kDefaultKernel;
  EXPECT_EQ(texture_values(Rgba2Texture(queue, device(source), w, h, true, false, k, true, kDoubling)), frame);
  // The same float upload from host memory does go through the kernel, unlike the device buffer
  // above.
  EXPECT_EQ(texture_values(Rgba2Texture(queue, frame.data(), w, h, false, false, k, true, kDoubling)), doubled);
  Rgba2Texture custom(queue, device(source), w, h, true, false, "kernel_test_triple_to_texture", true, kDoubling);
  EXPECT_TRUE(custom.get_custom_kernel());
  EXPECT_EQ(texture_values(custom), tripled);
  std::vector<float> half_back(frame.size());
  Rgba2Texture half(queue, device(source), w, h, true, true, k, true, kDoubling);
  // Read back with the default program, so that the values are doubled once, on the way in, and
  // not again on the way out.
  RgbaFromTexture(queue, half_back.data(), half.get_texture(), false, true, RgbaFromTexture::kDefaultKernel, true);
  EXPECT_TRUE(within_half(doubled, half_back));

  // Out of textures: a float texture is copied (device) or read (host) as it is.
  const Rgba2Texture plain(queue, frame.data(), w, h, false, false, k, true);
  const auto out = MemoryHolder::Make(queue, frame.size() * 4);
  const auto b = RgbaFromTexture::kDefaultKernel;
  RgbaFromTexture(queue, device(out), plain.get_texture(), true, false, b, true, kDoubling);
  EXPECT_EQ(read(out), frame);
  std::vector<float> host(frame.size());
  RgbaFromTexture(queue, host.data(), plain.get_texture(), false, false, b, true, kDoubling);
  EXPECT_EQ(host, frame);
  // The half flag alone sends a float texture through the kernel, for a device buffer and for a
  // host one. The targets are reused, but each expected result differs from the one before it, so
  // a transfer that wrote nothing would be caught.
  RgbaFromTexture(queue, device(out), plain.get_texture(), true, true, b, true, kDoubling);
  EXPECT_EQ(read(out), doubled);
  RgbaFromTexture(queue, host.data(), plain.get_texture(), false, true, b, true, kDoubling);
  EXPECT_EQ(host, doubled);
  // Kept as a named object, unlike the temporaries above, because get_custom_kernel is asked
  // afterwards.
  RgbaFromTexture custom_out(queue, host.data(), plain.get_texture(), false, false, "kernel_test_triple_to_buffer",
                             true, kDoubling);
  EXPECT_TRUE(custom_out.get_custom_kernel());
  EXPECT_EQ(host, tripled);
}

// The finite upload into textures of either format: NaN becomes 0 and every value beyond
// +-65504 (the largest half float; infinities, FLT_MAX, 1e30, 1e6) becomes +-65504, from host
// memory and from an OpenCL buffer; values within the range keep their texture's rounding.
TEST_F(RgbaStream, FiniteUploadTakesNaNAsZeroAndClampsTo65504) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kMax = std::numeric_limits<float>::max();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float in, want;
  };
  // 65520 lies halfway between 65504 and 65536 and would round to infinity as a half float, so the
  // clamp has to act before the conversion. The wanted values are all exact in half precision,
  // which lets both formats be compared with EXPECT_EQ.
  const std::vector<Case> cases = {
      {nan, 0.0f},       {-nan, 0.0f},          {kInf, 65504.0f},  {-kInf, -65504.0f}, {kMax, 65504.0f},
      {-kMax, -65504.0f}, {1e30f, 65504.0f},    {1e6f, 65504.0f},  {65520.0f, 65504.0f}, {65504.0f, 65504.0f},
      {-65504.0f, -65504.0f}, {0.5f, 0.5f},     {-2.25f, -2.25f},  {0.0f, 0.0f},
  };
  // The cases fill channels one after the other, not one to a pixel. The 14 values are padded with
  // two ones to 16, giving a texture of 4x1; the padding is not compared.
  std::vector<float> frame;
  for (const Case& c : cases) frame.push_back(c.in);
  while (frame.size() % 4 != 0) frame.push_back(1.0f);
  const std::uint64_t w = frame.size() / 4, h = 1;
  const auto source = MemoryHolder::Make(queue, frame.data(), frame.size() * 4, TextureDesc::kReadWrite);
  for (const bool half : {false, true}) {
    for (const bool from_device : {false, true}) {
      // With from_device false this is the host frame, otherwise the buffer's handle; the same
      // flag is passed on to the constructor and has to match.
      const float* buffer = from_device ? device(source) : frame.data();
      const Rgba2Texture in(queue, buffer, w, h, from_device, half, "kernel_buffer_to_finite_texture", true);
      // No case wants -1, so an entry that was never written cannot pass.
      std::vector<float> got(frame.size(), -1.0f);
      RgbaFromTexture(queue, got.data(), in.get_texture(), false, half, RgbaFromTexture::kDefaultKernel, true);
      for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got[i], cases[i].want) << (half ? "half" : "float") << (from_device ? " from a buffer" : "")
                                         << ": value " << i << " (" << cases[i].in << ")";
    }
  }
}

TEST_F(RgbaStream, NullBufferOnlyStoresTheSizes) {
  const auto frame = frame_of(4, 3, 4);
  // A null input is accepted and leaves no texture, in contrast to a null output, which
  // RgbaFromTexture refuses with an exception.
  Rgba2Texture r(queue, nullptr, 4, 3, false, false);
  EXPECT_FALSE(r.get_texture());
  r.set(frame.data(), 4, 3, false);
  const auto texture = r.get_texture();
  ASSERT_TRUE(texture);
  // A null buffer after a real one keeps the old texture: the sizes now say 9x8 while the texture
  // is still the 4x3 one. Callers can't take get_width and get_height as the size of get_texture.
  r.set(nullptr, 9, 8, true);
  EXPECT_EQ(r.get_texture(), texture);
  EXPECT_EQ(r.get_width(), 9u);
  EXPECT_EQ(r.get_height(), 8u);
  EXPECT_TRUE(r.get_is_device_buffer());
}

TEST_F(RgbaStream, FailedTransfersAreReported) {
  const std::uint64_t w = 8, h = 8;
  const auto frame = frame_of(w, h, 5);
  const Rgba2Texture in(queue, frame.data(), w, h, false, false, Rgba2Texture::kDefaultKernel, true);
  // The frame takes 8 * 8 * 16 = 1024 bytes and this buffer 1008, one pixel too few.
  const auto short_buffer = MemoryHolder::Make(queue, frame.size() * 4 - 16);
  // A device copy and a conversion into a buffer that cannot hold the frame.
  EXPECT_THROW(RgbaFromTexture(queue, device(short_buffer), in.get_texture(), true, false,
                               RgbaFromTexture::kDefaultKernel, true),
               std::runtime_error);
  EXPECT_THROW(RgbaFromTexture(queue, device(short_buffer), in.get_texture(), true, true,
                               RgbaFromTexture::kDefaultKernel, true),
               std::runtime_error);
  EXPECT_THROW(RgbaFromTexture(queue, nullptr, in.get_texture(), false, false), std::runtime_error);
  // A frame of more pixels than the buffer holds is not read past its end.
  EXPECT_THROW(Rgba2Texture(queue, device(short_buffer), w, h, true, true), std::runtime_error);
  // The float upload from a device buffer is a copy and reports with the texture's own exception
  // type, whereas the half upload above goes through a kernel and throws std::runtime_error.
  EXPECT_THROW(Rgba2Texture(queue, device(short_buffer), w, h, true, false), texture::memory_exception);
}

}  // namespace
}  // namespace lumidrex
