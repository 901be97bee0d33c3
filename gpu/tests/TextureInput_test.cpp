// Texture input from encoded images (against a cv2.imdecode reference) and from pixel data.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "PngCases.h"
#include "lumidrex/gpu/TextureInput.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using PF = TextureDesc::PixelFormat;

// Reads the bits of a 16-bit IEEE float. A normal value is (1024 + mantissa) * 2^(exponent - 25):
// 0x3C00 has exponent 15 and mantissa 0, so it gives 1024 * 2^-10 = 1.
float half_to_float(std::uint16_t h) {
  const int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  const float sign = (h & 0x8000) ? -1.0f : 1.0f;
  // Exponent 0 means zero or a subnormal, with no implied leading bit: 0x0001 gives 2^-24 and
  // 0x8000 gives -0.
  if (exponent == 0) return sign * std::ldexp(static_cast<float>(mantissa), -24);
  if (exponent == 31) return mantissa ? NAN : sign * INFINITY;
  return sign * std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
}

// Texture values as floats, whatever the pixel format.
std::vector<float> values_of(const std::shared_ptr<TextureHolder>& t) {
  // Counts values, not texels: four channels per texel are assumed for each format.
  const std::uint64_t n = t->get_width() * t->get_height() * t->get_depth() * 4;
  std::vector<std::uint8_t> bytes(n * bytes_per_channel(t->get_pixel_format()));
  EXPECT_FALSE(t->get_bytes(bytes.data(), bytes.size()));
  std::vector<float> out(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    switch (t->get_pixel_format()) {
      // Goes through memcpy because the byte vector holds no float objects; a cast pointer would
      // break the aliasing rules.
      case PF::float32: std::memcpy(&out[i], &bytes[i * 4], 4); break;
      case PF::uint8: out[i] = bytes[i]; break;
      case PF::uint16: {
        std::uint16_t v;
        std::memcpy(&v, &bytes[i * 2], 2);
        out[i] = v;
        break;
      }
      case PF::half_float: {
        std::uint16_t v;
        std::memcpy(&v, &bytes[i * 2], 2);
        out[i] = half_to_float(v);
        break;
      }
      // 32-bit integers have no conversion here, so the test is marked failed and the value stays
      // 0.
      case PF::uint32: ADD_FAILURE(); break;
    }
  }
  return out;
}

// PNG is lossless, so decoding gives back the matrix's exact samples. OpenCV takes three- and
// four-channel matrices in BGR(A) order.
std::vector<std::uint8_t> png_of(const cv::Mat& m) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(cv::imencode(".png", m, bytes));
  return bytes;
}

// A baseline uncompressed TIFF with one strip.
std::vector<std::uint8_t> tiff_of(int w, int h, int samples, int bits, int sample_format,
                                  const std::vector<std::uint8_t>& data) {
  // One directory entry holding a single value. Type 3 is a 16-bit value, type 4 a 32-bit one.
  struct Tag {
    std::uint16_t tag, type;
    std::uint32_t value;
  };
  // TIFF wants entries in ascending tag order, so a new tag has to go in its sorted place. The 0
  // for tag 273, the strip offset, is a placeholder filled in while writing, since it depends on
  // the number of entries.
  const std::vector<Tag> tags = {{256, 3, std::uint32_t(w)},     {257, 3, std::uint32_t(h)},
                                 {258, 3, std::uint32_t(bits)},  {259, 3, 1},
                                 {262, 3, 1},                    {273, 4, 0},
                                 {277, 3, std::uint32_t(samples)}, {278, 3, std::uint32_t(h)},
                                 {279, 4, std::uint32_t(data.size())}, {339, 3, std::uint32_t(sample_format)}};
  // Little-endian byte order mark, the number 42, then the offset of the first directory: 8, right
  // after this header.
  std::vector<std::uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put16 = [&](std::uint32_t v) { out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
  const auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  // Header, entry count, 12 bytes per entry and the offset of the next directory. With the ten
  // tags above this is 8 + 2 + 120 + 4 = 134, where the pixel data starts.
  const std::uint32_t data_offset = 8 + 2 + static_cast<std::uint32_t>(tags.size()) * 12 + 4;
  put16(static_cast<std::uint32_t>(tags.size()));
  for (const auto& t : tags) {
    put16(t.tag);
    put16(t.type);
    put32(1);
    const std::uint32_t v = t.tag == 273 ? data_offset : t.value;
    // The value field is four bytes wide whatever the type. A 16-bit value sits in its first half,
    // and the padding keeps the entry at 12 bytes.
    if (t.type == 3) {
      put16(v);
      put16(0);
    } else {
      put32(v);
    }
  }
  // A next-directory offset of 0 ends the list. The strip must follow at once, because data_offset
  // counts nothing after these four bytes.
  put32(0);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

class TextureInputTest : public test::QueueFixture {};

TEST_F(TextureInputTest, PngsDecodeAsTheReferenceTimesTheScale) {
  const auto dir = test::make_temp_dir("texture-input");
  struct Image {
    int depth, channels;
    std::vector<std::uint8_t> png;
  };
  std::vector<Image> images;
  // A fixed seed gives the same images in each run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (int depth : {CV_8U, CV_16U})
    for (int channels : {1, 3, 4}) {
      cv::Mat m(5, 7, CV_MAKETYPE(depth, channels));
      const int max = depth == CV_8U ? 255 : 65535;
      // Indexes all samples from the first row's pointer, which works because a newly allocated
      // matrix has no gaps between rows.
      for (int i = 0; i < m.rows * m.cols * channels; ++i) {
        // The first pixel is all maximum, the second all zero, the rest random. With 3 channels,
        // samples 0 to 2 are max and 3 to 5 are 0, so both ends of the range are covered.
        const int v = i < channels ? max : i < 2 * channels ? 0 : static_cast<int>(rng() % (max + 1));
        if (depth == CV_8U)
          m.ptr<std::uint8_t>()[i] = static_cast<std::uint8_t>(v);
        else
          m.ptr<std::uint16_t>()[i] = static_cast<std::uint16_t>(v);
      }
      images.push_back({depth, channels, png_of(m)});
    }
  const std::vector<PF> formats = {PF::float32, PF::uint8, PF::uint16, PF::half_float};
  std::string input;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto path = dir / ("image" + std::to_string(i) + ".png");
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before the script opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(images[i].png.data()), static_cast<std::streamsize>(images[i].png.size()));
    // One request line per image and format, images outside and formats inside. The replies carry
    // no names, so the reading loop below must keep the same nesting.
    for (PF f : formats) input += path.string() + " " + std::to_string(static_cast<int>(f)) + "\n";
  }
  // Starts as a failure, so the check below cannot pass on a code that was not set.
  int code = -1;
  const std::string output = test::run_capture(
      {test::python(), std::string(LUMIDREX_TEST_SOURCE_DIR) + "/image_reference.py"}, input, &code);
  // Removed before the assertion, which would leave the test and the files behind if the script
  // failed.
  std::filesystem::remove_all(dir);
  ASSERT_EQ(code, 0);

  std::size_t offset = 0;
  for (const auto& image : images)
    for (PF format : formats) {
      std::int32_t w = 0, h = 0;
      // Each reply is two 32-bit integers, width and height, followed by the RGBA values as
      // floats.
      ASSERT_LE(offset + 8, output.size());
      std::memcpy(&w, output.data() + offset, 4);
      std::memcpy(&h, output.data() + offset + 4, 4);
      ASSERT_EQ(w, 7);
      ASSERT_EQ(h, 5);
      std::vector<float> expected(static_cast<std::size_t>(w) * h * 4);
      std::memcpy(expected.data(), output.data() + offset + 8, expected.size() * 4);
      // For 7x5 images a reply takes 8 + 7 * 5 * 4 * 4 = 568 bytes.
      offset += 8 + expected.size() * 4;

      const std::string what = "depth " + std::to_string(image.depth) + ", " + std::to_string(image.channels) +
                               " channels, format " + std::to_string(static_cast<int>(format));
      TextureInput input_texture(queue, format);
      EXPECT_FALSE(input_texture.get_texture());
      const Error e = input_texture.load_from_image(image.png.data(), image.png.size());
      ASSERT_FALSE(e) << what << ": " << e.message();
      const auto& t = input_texture.get_texture();
      ASSERT_TRUE(t) << what;
      EXPECT_EQ(t->get_width(), 7u);
      EXPECT_EQ(t->get_height(), 5u);
      EXPECT_EQ(t->get_pixel_format(), format);
      EXPECT_EQ(t->get_type(), TextureDesc::Type::texture2d);
      const auto got = values_of(t);
      // The tolerance is zero except for half floats, so the other formats must match exactly. Its
      // floor of 2^-25 is half the smallest half-float step, for values near zero where a relative
      // bound would be too tight.
      for (std::size_t i = 0; i < expected.size(); ++i) {
        // Half floats hold 11 significant bits.
        const float tolerance =
            format == PF::half_float ? std::max(std::fabs(expected[i]) / 2048.0f, std::ldexp(1.0f, -25)) : 0.0f;
        ASSERT_NEAR(got[i], expected[i], tolerance) << what << " value " << i;
      }
      if (image.depth == CV_8U && image.channels == 3 && format == PF::float32) {
        // White, with the opaque alpha of the colour conversion, is 255/256.
        for (int c = 0; c < 4; ++c) EXPECT_EQ(got[c], 0.99609375f);
      }

      // Decoding alone gives the same values in the format's bytes.
      std::vector<std::uint8_t> pixels;
      // Start at 9, which none of the expected sizes equals, so the checks show that the call
      // wrote them.
      std::uint64_t dw = 9, dh = 9, dc = 9;
      ASSERT_FALSE(input_texture.decode_image(image.png, pixels, dw, dh, dc));
      EXPECT_EQ(dw, 7u);
      EXPECT_EQ(dh, 5u);
      EXPECT_EQ(dc, 4u);
      std::vector<std::uint8_t> texture_bytes(pixels.size());
      ASSERT_EQ(pixels.size(), 7u * 5u * 4u * bytes_per_channel(format));
      ASSERT_FALSE(t->get_bytes(texture_bytes.data(), texture_bytes.size()));
      EXPECT_EQ(pixels, texture_bytes) << what;
    }
  // Nothing may be left over: the script answered exactly the requests made.
  EXPECT_EQ(offset, output.size());
}

// What the texture input made of an image with OpenCV: imdecode unchanged, cvtColor to RGBA,
// convertTo the format's type with the scale of the depth.
std::vector<std::uint8_t> opencv_rgba(const std::vector<std::uint8_t>& png, PF format) {
  cv::Mat image = cv::imdecode(png, cv::IMREAD_UNCHANGED);
  // Decoded colour images are in BGR order, so the conversion also swaps red and blue. Any channel
  // count other than 1 or 3 is treated as BGRA.
  const int code = image.channels() == 1 ? cv::COLOR_GRAY2RGBA
                   : image.channels() == 3 ? cv::COLOR_BGR2RGBA
                                           : cv::COLOR_BGRA2RGBA;
  cv::cvtColor(image, image, code);
  const bool eight = image.depth() == CV_8U;
  switch (format) {
    // convertTo rounds and saturates: a 16-bit 65535 becomes 255.996, rounds to 256 and is clamped
    // to 255.
    case PF::uint8: image.convertTo(image, CV_8UC4, eight ? 1.0 : 1.0 / 256.0); break;
    // Scaling by 256 rather than 257 takes an 8-bit 255 to 65280, not to 65535.
    case PF::uint16: image.convertTo(image, CV_16UC4, eight ? 256.0 : 1.0); break;
    case PF::half_float: image.convertTo(image, CV_16FC4, eight ? 1.0 / 256.0 : 1.0 / 65536.0); break;
    case PF::float32: image.convertTo(image, CV_32FC4, eight ? 1.0 / 256.0 : 1.0 / 65536.0); break;
    case PF::uint32: ADD_FAILURE(); break;
  }
  // Copies the bytes out before the matrix is released. One range is enough because the converted
  // matrix is continuous.
  return {image.data, image.data + image.total() * image.elemSize()};
}

TEST_F(TextureInputTest, EveryKindOfPngConvertsAsOpenCVConvertedIt) {
  for (const auto& png : test::png_cases())
    for (PF format : {PF::uint8, PF::uint16, PF::half_float, PF::float32}) {
      const std::string what = png.name + ", format " + std::to_string(static_cast<int>(format));
      TextureInput input(queue, format);
      std::vector<std::uint8_t> pixels;
      std::uint64_t w = 0, h = 0, c = 0;
      const Error e = input.decode_image(png.bytes, pixels, w, h, c);
      ASSERT_FALSE(e) << what << ": " << e.message();
      EXPECT_EQ(c, 4u);
      // Compares bytes with no tolerance, so even the rounding of half floats has to agree with
      // OpenCV.
      EXPECT_EQ(pixels, opencv_rgba(png.bytes, format)) << what;
    }
}

TEST_F(TextureInputTest, UnsupportedImagesFailAndKeepTheLastTexture) {
  TextureInput input(queue);
  cv::Mat grey(3, 4, CV_8UC1, cv::Scalar(128));
  ASSERT_FALSE(input.load_from_image(png_of(grey)));
  const auto first = input.get_texture();
  ASSERT_TRUE(first);

  // Other formats than PNG: a grey-and-alpha PAM and a signed 16-bit TIFF.
  std::string pam = "P7\nWIDTH 4\nHEIGHT 3\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n";
  // 4 * 3 pixels with 2 one-byte samples make 24 bytes, so the image is complete and its kind is
  // the reason for refusal, not its length.
  pam.append(24, '\x40');
  const std::vector<std::uint8_t> two_channels(pam.begin(), pam.end());
  // Sample format 2 means signed integers; 4 * 3 samples of 2 bytes again make 24.
  const auto signed16 = tiff_of(4, 3, 1, 16, 2, std::vector<std::uint8_t>(24, 1));

  // Besides the two valid images: bytes that are no image at all, and empty input.
  std::vector<std::vector<std::uint8_t>> refused = {two_channels, signed16, {1, 2, 3, 4, 5, 6, 7, 8}, {}};
  for (const auto& broken : test::broken_png_cases()) refused.push_back(broken.bytes);
  for (const auto& bytes : refused) {
    const Error e = input.load_from_image(bytes);
    EXPECT_EQ(e.value(), 400) << e.message();
    EXPECT_FALSE(e.stored_message().empty());
    // Compares the holders themselves: a failed load must leave the same texture in place, not an
    // equal copy.
    EXPECT_EQ(input.get_texture(), first);

    std::vector<std::uint8_t> pixels;
    // Nonzero at the start, so the zero sum below shows that a failed decode resets the sizes.
    std::uint64_t w = 1, h = 1, ch = 1;
    EXPECT_EQ(input.decode_image(bytes, pixels, w, h, ch).value(), 400);
    EXPECT_EQ(w + h + ch, 0u);
    EXPECT_TRUE(pixels.empty());
  }
  EXPECT_EQ(input.load_from_image(nullptr, 10).value(), 400);

  // No RGBA form of 32-bit integers.
  TextureInput integers(queue, PF::uint32);
  // Uses an image that loaded well above, so only the pixel format can cause the error. The
  // constructor accepts the format; the load is what fails.
  const Error depth = integers.load_from_image(png_of(grey));
  EXPECT_EQ(depth.value(), 300);
  EXPECT_EQ(depth.message(), "Lumidrex error: Image pixel depth is not supported");
  EXPECT_FALSE(integers.get_texture());
}

TEST_F(TextureInputTest, LutOperationsAreRefused) {
  TextureInput input(queue);
  // The right amount of data for a 2x2x2 table of RGBA floats, so the refusal cannot be blamed on
  // its size.
  const std::vector<float> lut(2 * 2 * 2 * 4, 0.5f);
  for (const Error& e : {input.load_lut(lut, 2), input.load_lut(lut.data(), 2), input.load_lut_file("x.cube")}) {
    EXPECT_EQ(e.value(), 300);
    EXPECT_TRUE(e.stored_message().empty());
  }
  EXPECT_FALSE(input.get_texture());
}

TEST_F(TextureInputTest, PixelDataChoosesTheTypeBySize) {
  TextureInput input(queue);
  struct Case {
    std::uint64_t w, h, d;
    TextureDesc::Type type;
  };
  // Depth above 1 makes the texture 3D even when the height is 1, as in 4x1x2. With depth 1, the
  // height decides between 1D and 2D.
  for (const auto& c : {Case{256, 1, 1, TextureDesc::Type::texture1d}, Case{3, 2, 1, TextureDesc::Type::texture2d},
                        Case{4, 4, 16, TextureDesc::Type::texture3d}, Case{4, 1, 2, TextureDesc::Type::texture3d}}) {
    std::vector<float> data(c.w * c.h * c.d * 4);
    // Multiples of 1/8 in this range are exact in a float, so the comparisons below can demand
    // equality.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i) * 0.125f;
    // A depth of 1 goes through the form without a depth argument, which covers its default too.
    ASSERT_FALSE(c.d == 1 ? input.load_from_data(data, c.w, c.h) : input.load_from_data(data, c.w, c.h, c.d));
    const auto& t = input.get_texture();
    EXPECT_EQ(t->get_type(), c.type) << c.w << "x" << c.h << "x" << c.d;
    EXPECT_EQ(t->get_desc().mem_flags, TextureDesc::kReadWrite);
    EXPECT_EQ(values_of(t), data);
    ASSERT_FALSE(input.load_from_data(static_cast<const void*>(data.data()), c.w, c.h, c.d));
    EXPECT_EQ(values_of(input.get_texture()), data);
  }

  // Short vectors are refused, the texture stays.
  const auto kept = input.get_texture();
  // 4x4 RGBA needs 64 floats; only 10 are given.
  const Error short_data = input.load_from_data(std::vector<float>(10), 4, 4);
  EXPECT_EQ(short_data.value(), 400) << short_data.message();
  EXPECT_EQ(input.get_texture(), kept);
  // A texture that cannot be made: 400 with the texture's text.
  const Error empty = input.load_from_data(static_cast<const void*>(nullptr), 0, 4);
  EXPECT_EQ(empty.value(), 400);
  EXPECT_FALSE(empty.stored_message().empty());
  EXPECT_EQ(input.get_texture(), kept);

  // Raw bytes in the input's own format.
  TextureInput bytes_input(queue, PF::uint8);
  std::vector<std::uint8_t> bytes(5 * 2 * 4);
  // The largest value is 39 * 6 = 234, so no byte wraps and each one is distinct.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 6);
  ASSERT_FALSE(bytes_input.load_from_data(bytes, 5, 2));
  std::vector<std::uint8_t> back(bytes.size());
  ASSERT_FALSE(bytes_input.get_texture()->get_bytes(back.data(), back.size()));
  EXPECT_EQ(back, bytes);
  // One byte short of the 5 * 2 * 4 = 40 needed.
  EXPECT_EQ(bytes_input.load_from_data(std::vector<std::uint8_t>(39), 5, 2).value(), 400);
}

// Loads that pass on to the overridable forms reach a subclass; the direct ones do not.
class CountingInput : public TextureInput {
 public:
  using TextureInput::TextureInput;
  using TextureInput::load_from_data;
  // Overriding some overloads would hide the base's others, so the using-declaration for
  // load_from_data has to stay for the short forms to be callable on this class.
  Error load_from_data(const void* pixels, std::uint64_t w, std::uint64_t h, std::uint64_t d) override {
    ++pointer_loads;
    // The qualified call skips virtual dispatch; without the base name this would call itself
    // without end.
    return TextureInput::load_from_data(pixels, w, h, d);
  }
  Error load_from_data(const std::vector<float>& pixels, std::uint64_t w, std::uint64_t h,
                       std::uint64_t d) override {
    ++vector_loads;
    return TextureInput::load_from_data(pixels, w, h, d);
  }
  int pointer_loads = 0, vector_loads = 0;
};

TEST_F(TextureInputTest, ShortFormsDispatchToTheFullForms) {
  CountingInput input(queue);
  std::vector<float> data(2 * 2 * 4, 1.0f);
  // The cast selects the untyped pointer form, which has to reach the four-argument override.
  ASSERT_FALSE(input.load_from_data(static_cast<const void*>(data.data()), 2, 2));
  ASSERT_FALSE(input.load_from_data(data, 2, 2));
  // 16 bytes per pixel: four channels of four bytes.
  std::vector<std::uint8_t> bytes(2 * 2 * 16, 0);
  ASSERT_FALSE(input.load_from_data(bytes, 2, 2));
  // Still 1 after three loads: neither the float vector form nor the byte vector form passes
  // through the overridable pointer form.
  EXPECT_EQ(input.pointer_loads, 1);
  EXPECT_EQ(input.vector_loads, 1);
}

}  // namespace
}  // namespace lumidrex
