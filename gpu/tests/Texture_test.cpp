/*
 * Moves pixels and bytes from the host to device textures and buffers and back, and compares them
 * exactly. Data enters through the Make functions and returns through get_bytes, or goes through
 * copy_to_buffer into another device object. Failures take two routes: reads and copies return an
 * Error that tests false on success, while Make throws, so the tests check codes and texts for the
 * one and catch exceptions for the other. The device tests share the queue of test::QueueFixture,
 * and one of them changes a default pixel format and has to put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "lumidrex/core/Log.h"
#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using PF = TextureDesc::PixelFormat;

// The channel count describes the layout of the host data. Depth, type and flags keep their
// defaults, and tests that need others change the returned copy.
TextureDesc desc_of(std::uint64_t w, std::uint64_t h, PF format, std::uint64_t channels = 4) {
  TextureDesc d;
  d.width = w;
  d.height = h;
  d.channels = channels;
  d.pixel_format = format;
  return d;
}

// IEEE half of a float that half holds exactly (small integers and simple fractions).
std::uint16_t to_half(float f) {
  // Zero has no logarithm, so it must leave before log2. Negative zero also compares equal and
  // loses its sign.
  if (f == 0.0f) return 0;
  // Builds sign, exponent with bias 15 and ten fraction bits. For -3 the exponent is 1 and the
  // mantissa 3 / 2 - 1 = 0.5, which gives 0x8000 | 16 << 10 | 512 = 0xC200. Nonzero input must
  // have an exponent from -14 to 15, as subnormals and overflow are not handled.
  const int exponent = static_cast<int>(std::floor(std::log2(std::fabs(f))));
  const float mantissa = std::fabs(f) / std::ldexp(1.0f, exponent) - 1.0f;
  return static_cast<std::uint16_t>((f < 0 ? 0x8000 : 0) | ((exponent + 15) << 10) |
                                    static_cast<int>(std::lround(mantissa * 1024.0f)));
}

class Texture : public test::QueueFixture {};

TEST(TextureDesc, EqualityIgnoresTheLabel) {
  TextureDesc a = desc_of(4, 4, PF::float32), b = a;
  // A different label leaves the descriptions equal, while different memory flags below do not.
  b.label = "Filter[x] ping texture";
  EXPECT_EQ(a, b);
  b.mem_flags = TextureDesc::kDeviceOnly;
  EXPECT_NE(a, b);
  // A value that names no known format gives 0 bytes instead of a guessed size.
  EXPECT_EQ(bytes_per_channel(static_cast<PF>(9)), 0u);
}

TEST_F(Texture, RoundTripFloatAndHalf) {
  const std::uint64_t w = 13, h = 7;
  std::vector<float> pixels(w * h * 4);
  // Quarters from -3 to 21 are exact in a half float. The pattern repeats after 97 values and a
  // row holds 52, so a shifted row would show.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<float>(i % 97) * 0.25f - 3.0f;

  auto f = TextureHolder::Make(queue, desc_of(w, h, PF::float32), pixels.data());
  std::vector<float> back;
  // The vector starts empty and is sized by this overload; the pointer overload below takes a
  // length in bytes, two per half.
  ASSERT_FALSE(f->get_bytes(back));
  EXPECT_EQ(back, pixels);
  EXPECT_EQ(f->get_length(), w * h * 4 * 4);

  std::vector<std::uint16_t> halves(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) halves[i] = to_half(pixels[i]);
  auto hf = TextureHolder::Make(queue, desc_of(w, h, PF::half_float), halves.data());
  std::vector<std::uint16_t> back_halves(halves.size());
  ASSERT_FALSE(hf->get_bytes(back_halves.data(), back_halves.size() * 2));
  EXPECT_EQ(back_halves, halves);

  // Device to device: a texture made from another texture, and from a buffer.
  auto copy = TextureHolder::Make(queue, desc_of(w, h, PF::float32), f->get_memory(), true);
  auto buffer = MemoryHolder::Make(queue, f->get_length());
  ASSERT_FALSE(f->copy_to_buffer(buffer->get_memory()));
  // With true as the last argument the pointer is a device memory object, not host pixels. The
  // same call took an image above and takes a buffer here.
  auto from_buffer = TextureHolder::Make(queue, desc_of(w, h, PF::float32), buffer->get_memory(), true);
  std::vector<float> a, b;
  ASSERT_FALSE(copy->get_bytes(a));
  ASSERT_FALSE(from_buffer->get_bytes(b));
  EXPECT_EQ(a, pixels);
  EXPECT_EQ(b, pixels);
}

TEST_F(Texture, ShortBuffersAreRefused) {
  auto t = TextureHolder::Make(queue, desc_of(256, 256, PF::float32));
  EXPECT_EQ(t->get_length(), 1048576u);
  // One byte short of 256 * 256 * 4 * 4 = 1048576. The 0xAB pattern shows at both ends whether a
  // refused read wrote something.
  std::vector<unsigned char> small(1048575, 0xAB);
  const Error e = t->get_bytes(small.data(), small.size());
  EXPECT_EQ(e.value(), 603);
  EXPECT_EQ(e.stored_message(), "Texture length greater then buffer length");
  EXPECT_EQ(small.front(), 0xAB);
  EXPECT_EQ(small.back(), 0xAB);
  EXPECT_EQ(t->copy_to_buffer(nullptr).stored_message(), "Target buffer is undefined");
  auto short_buffer = MemoryHolder::Make(queue, std::uint64_t{1024});
  // A short device buffer gets the same code, 603, as a short host buffer.
  EXPECT_EQ(t->copy_to_buffer(short_buffer->get_memory()).value(), 603);
}

// A texture described with one channel still is an RGBA image: neither creation nor
// reads may touch more host memory than the caller's buffer holds (run under ASan too).
TEST_F(Texture, UnderDescribedTextureNeverOverflowsHostBuffers) {
  const std::uint64_t w = 9, h = 5;
  auto one_channel = std::make_unique<float[]>(w * h);  // exactly the description's layout
  for (std::uint64_t i = 0; i < w * h; ++i) one_channel[i] = static_cast<float>(i);
  auto t = TextureHolder::Make(queue, desc_of(w, h, PF::float32, 1), one_channel.get());
  EXPECT_EQ(t->get_channels(), 1u);
  // The length follows the description, 9 * 5 * 4 = 180 bytes, although reading the RGBA image
  // takes 720.
  EXPECT_EQ(t->get_length(), w * h * 4);

  auto exact = std::make_unique<float[]>(w * h);
  // A buffer of get_length() bytes is therefore refused here, where a read of four channels would
  // run 540 bytes past its end.
  const Error e = t->get_bytes(exact.get(), t->get_length());
  EXPECT_EQ(e.value(), 603);

  std::vector<float> rgba;
  // This overload sizes the vector for the real image: 180 floats, not the 45 described.
  ASSERT_FALSE(t->get_bytes(rgba));
  ASSERT_EQ(rgba.size(), w * h * 4);
  // The single described channel lands in red, with green 0 and alpha 1, so pixel 7 starts with 7,
  // 0.
  for (std::uint64_t i = 0; i < w * h; ++i) {
    EXPECT_EQ(rgba[i * 4 + 0], static_cast<float>(i));
    EXPECT_EQ(rgba[i * 4 + 1], 0.0f);
    EXPECT_EQ(rgba[i * 4 + 3], 1.0f);
  }
  auto buffer = MemoryHolder::Make(queue, t->get_length());  // the description's length: too short
  EXPECT_EQ(t->copy_to_buffer(buffer->get_memory()).value(), 603);
}

TEST_F(Texture, BadDescriptionsBecomeMemoryExceptions) {
  // Texts are compared as prefixes. The first ends at the minus sign because OpenCL error codes
  // are negative, so the exact code for a zero width is left open.
  const std::pair<const char*, TextureDesc> cases[] = {
      {"Unable to create texture: -", desc_of(0, 4, PF::float32)},
      {"Unable to create texture: unknown pixel format 7", desc_of(4, 4, static_cast<PF>(7))},
      {"Unable to create texture: unknown texture type 5",
       [] {
         // The lambda is called on the spot, which allows a changed description inside the
         // initializer list.
         auto d = desc_of(4, 4, PF::float32);
         d.type = static_cast<TextureDesc::Type>(5);
         return d;
       }()},
  };
  for (const auto& [text, desc] : cases) {
    SCOPED_TRACE(text);
    try {
      TextureHolder::Make(queue, desc);
      FAIL();
    } catch (const texture::memory_exception& e) {
      // rfind with start position 0 can match just at the beginning, so it works as a starts-with
      // test.
      EXPECT_EQ(std::string(e.what()).rfind(text, 0), 0u) << e.what();
    }
  }
  // Make also logs the failure. Reading the file here needs the line to be flushed by the time the
  // exception arrives.
  std::ifstream log(log_path());
  std::stringstream content;
  content << log.rdbuf();
  EXPECT_NE(content.str().find("ERROR : TextureHolder::Make: Unable to create texture: unknown pixel format 7"),
            std::string::npos);
}

// A device copy that cannot be made fails with its texts and keeps no image: every image
// holds a reference on its context, so a leaked one shows in the context's count.
TEST_F(Texture, FailedDeviceCopiesThrowAndReleaseTheImage) {
  const opencl::Context context(queue);
  const auto references = [&] {
    cl_uint count = 0;
    EXPECT_EQ(clGetContextInfo(context.get_context(), CL_CONTEXT_REFERENCE_COUNT, sizeof count, &count, nullptr),
              CL_SUCCESS);
    return count;
  };
  TextureDesc volume_desc = desc_of(4, 4, PF::float32);
  volume_desc.depth = 2;
  volume_desc.type = TextureDesc::Type::texture3d;
  const auto volume = TextureHolder::Make(queue, volume_desc);
  // Counted after the volume is made, since that image holds a reference of its own for the whole
  // loop.
  const cl_uint before = references();
  // Two ways to fail: a valid object of a type that cannot be copied from, and no object at all.
  // The texts are built from the OpenCL constants.
  const std::pair<const void*, std::string> cases[] = {
      {volume->get_memory(), "Unable to copy image from object buffer type " + std::to_string(CL_MEM_OBJECT_IMAGE3D)},
      {nullptr, "Unable to create texture: " + std::to_string(CL_INVALID_MEM_OBJECT)},
  };
  for (const auto& [object, text] : cases) {
    SCOPED_TRACE(text);
    try {
      TextureHolder::Make(queue, desc_of(4, 4, PF::float32), object, true);
      FAIL() << "no exception";
    } catch (const texture::memory_exception& e) {
      EXPECT_EQ(e.what(), text);
    }
    // Checked after the handler, when unwinding has already destroyed whatever the failed Make had
    // built.
    EXPECT_EQ(references(), before);
  }
}

TEST_F(Texture, MakeTexturePicksTypeAndDefaultFormat) {
  const Command command(queue, false);
  // Entry 2 is the default for 3D textures. It changes alone, so the 2D texture below, still
  // float32, shows that the type picks the entry.
  default_pixel_format[2] = PF::half_float;
  EXPECT_EQ(command.make_texture(64, 1, 1)->get_type(), TextureDesc::Type::texture1d);
  EXPECT_EQ(command.make_texture(64, 8, 1)->get_type(), TextureDesc::Type::texture2d);
  // Depth decides before height: 8 x 1 x 2 is a volume although its height is 1.
  const auto volume = command.make_texture(8, 1, 2);
  EXPECT_EQ(volume->get_type(), TextureDesc::Type::texture3d);
  EXPECT_EQ(volume->get_pixel_format(), PF::half_float);
  EXPECT_EQ(command.make_texture(8, 8, 1)->get_pixel_format(), PF::float32);
  // Put back for later users of the default. The checks above are EXPECTs, so a failed one does
  // not return before this line.
  default_pixel_format[2] = PF::float32;
  const auto limits = command.get_max_texture_size(TextureDesc::Type::texture3d);
  EXPECT_GT(limits.depth, 1u);
  EXPECT_GT(command.get_max_texture_size(TextureDesc::Type::texture2d).width, 1u);
}

TEST_F(Texture, Buffers) {
  try {
    // The explicit type picks the size overload; a plain 0 would also convert to a null pointer.
    MemoryHolder::Make(queue, std::uint64_t{0});
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Device memory could not be allocated with size: 0");
  }
  std::vector<std::uint8_t> data(100);
  // Products pass 255 from i = 86 on and wrap, but the factor 3 is odd, so the 100 bytes stay
  // distinct.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 3);
  auto created = MemoryHolder::Make(queue, data.data(), data.size(), TextureDesc::kReadWrite);
  std::vector<std::uint8_t> back;
  ASSERT_FALSE(created->get_bytes(back));
  EXPECT_EQ(back, data);
  EXPECT_EQ(created->get_bytes(back.data(), 99).stored_message(), "Buffer length not enough to copy memory object");
  // get_pointer gives the address of the handle, not the handle, which is the form clSetKernelArg
  // expects.
  EXPECT_EQ(*static_cast<void* const*>(created->get_pointer()), created->get_memory());

  // A wrapped buffer is not released by its holder.
  auto wrapped = MemoryHolder::Make(queue, created->get_memory());
  // No length was passed, so it comes from the device object itself.
  EXPECT_EQ(wrapped->get_length(), 100u);
  wrapped.reset();
  ASSERT_FALSE(created->get_bytes(back));
  // An image is a device memory object too, but a MemoryHolder takes buffers, so wrapping one must
  // fail.
  auto image = TextureHolder::Make(queue, desc_of(2, 2, PF::float32));
  try {
    MemoryHolder::Make(queue, image->get_memory());
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Device memory is not a memory object");
  }
}

}  // namespace
}  // namespace lumidrex
