/*
 * Loads textures from PNG bytes or from raw pixel data, in a pixel format given at construction.
 * Image bytes are decoded, widened to RGBA and converted sample by sample; raw data is taken as
 * already being in that format. Both paths end in load(), which picks the texture type from the
 * dimensions and stores the result in the shared impl object. Failures in creating the texture
 * come back as Error values, and a failed load leaves the earlier texture in place.
 */
#include "lumidrex/gpu/TextureInput.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/PngImage.h"

namespace lumidrex {
namespace impl {

class TextureInput : public lumidrex::Command {
 public:
  TextureInput(const void* command_queue, TextureDesc::PixelFormat format)
      : lumidrex::Command(command_queue, true), pixel_format(format) {}

  // Empty until the first successful load.
  std::shared_ptr<TextureHolder> texture;
  TextureDesc::PixelFormat pixel_format;
};

}  // namespace impl

namespace {

using PixelFormat = TextureDesc::PixelFormat;

// One sample of the decoded image into the pixel format: 8-bit samples reach 16 bits as
// value x 256 and floats as value / 256; 16-bit samples reach 8 bits rounded to the nearest
// (ties to even) value / 256 and floats as value / 65536.
std::uint8_t to_uint8(unsigned value, int bit_depth) {
  if (bit_depth == 8) return static_cast<std::uint8_t>(value);
  unsigned q = value >> 8;
  const unsigned rest = value & 0xffu;
  // Ties go to the even neighbour: 0x1280 stays 0x12, while 0x1380 becomes 0x14. 0xffff rounds up
  // to 256, which the clamp below brings back to 255 before the cast could wrap it to 0.
  if (rest > 128 || (rest == 128 && (q & 1u))) ++q;
  return static_cast<std::uint8_t>(std::min(q, 255u));
}

std::uint16_t to_uint16(unsigned value, int bit_depth) {
  // The shift leaves the low byte zero, so 8-bit white becomes 65280, not 65535.
  return static_cast<std::uint16_t>(bit_depth == 8 ? value << 8 : value);
}

float to_float(unsigned value, int bit_depth) {
  // Dividing by a power of two is exact but keeps white just under one: 255 gives 0.99609375.
  return static_cast<float>(value) * (bit_depth == 8 ? 1.0f / 256.0f : 1.0f / 65536.0f);
}

std::uint16_t to_half(unsigned value, int bit_depth) {
  // Goes through float, then rounds to half precision. 16-bit white, 65535 / 65536, is too close
  // to one for a half and becomes exactly 1.0. The bits travel as an integer, so write_rgba can
  // use the same 16-bit sample type as for uint16.
  const _Float16 half = static_cast<_Float16>(to_float(value, bit_depth));
  std::uint16_t bits;
  std::memcpy(&bits, &half, sizeof bits);
  return bits;
}

// Every pixel as R, G, B, A: grey is repeated, a missing alpha is the depth's maximum.
template <class Sample, class Convert>
void write_rgba(const PngImage& image, std::uint8_t* out, Convert convert) {
  const std::size_t count = std::size_t{image.width} * image.height;
  const std::size_t step = image.bytes_per_sample();
  // This is in the source depth because alpha passes through convert like the colours; an 8-bit
  // image without alpha thus gets 255 / 256 in a float texture.
  const unsigned opaque = image.bit_depth == 16 ? 0xffffu : 0xffu;
  // The index counts samples, not bytes, so 16-bit images double it. The pixels are stored as
  // bytes, and memcpy reads each pair in the machine's byte order without an alignment
  // requirement.
  const auto sample = [&](std::size_t index) -> unsigned {
    if (step == 1) return image.pixels[index];
    std::uint16_t value;
    std::memcpy(&value, &image.pixels[index * 2], 2);
    return value;
  };
  Sample* target = reinterpret_cast<Sample*>(out);
  for (std::size_t p = 0; p < count; ++p) {
    // Index of the pixel's first sample: pixel 2 of an RGB image starts at sample 6.
    const std::size_t at = p * static_cast<std::size_t>(image.channels);
    unsigned rgba[4];
    if (image.channels == 1) {
      rgba[0] = rgba[1] = rgba[2] = sample(at);
      rgba[3] = opaque;
    } else {
      for (int c = 0; c < 3; ++c) rgba[c] = sample(at + static_cast<std::size_t>(c));
      rgba[3] = image.channels == 4 ? sample(at + 3) : opaque;
    }
    for (int c = 0; c < 4; ++c) {
      const Sample value = convert(rgba[c], image.bit_depth);
      std::memcpy(target + 4 * p + static_cast<std::size_t>(c), &value, sizeof value);
    }
  }
}

// The decoded image as RGBA of the pixel format.
Error convert_image(const PngImage& image, PixelFormat format, std::vector<std::uint8_t>& pixels) {
  if (format == PixelFormat::uint32)
    return Error(ErrorCode::not_supported_format, format_error("Image pixel depth is not supported"));
  // Two channels must not get through: write_rgba would read a third sample from the next pixel,
  // and past the end for the last one.
  if (image.channels != 1 && image.channels != 3 && image.channels != 4)
    return Error(ErrorCode::not_supported_format, format_error("Image channels depth is not supported"));
  // A size that cannot be allocated is reported as an Error, so callers of the load functions need
  // not catch it.
  try {
    pixels.resize(std::size_t{image.width} * image.height * 4 * bytes_per_channel(format));
  } catch (const std::exception& e) {
    return Error(ErrorCode::failure, e.what());
  }
  switch (format) {
    case PixelFormat::uint8: write_rgba<std::uint8_t>(image, pixels.data(), to_uint8); break;
    case PixelFormat::uint16: write_rgba<std::uint16_t>(image, pixels.data(), to_uint16); break;
    case PixelFormat::half_float: write_rgba<std::uint16_t>(image, pixels.data(), to_half); break;
    case PixelFormat::float32: write_rgba<float>(image, pixels.data(), to_float); break;
    case PixelFormat::uint32: break;
  }
  return ok();
}

Error decode(const std::vector<std::uint8_t>& bytes, PixelFormat format, std::vector<std::uint8_t>& pixels,
             std::uint64_t& width, std::uint64_t& height) {
  auto image = decode_png(bytes);
  if (!image) return image.error();
  // An Error tests true when it holds a failure. The dimensions are written only after the
  // conversion succeeded.
  if (auto error = convert_image(*image, format, pixels)) return error;
  width = image->width;
  height = image->height;
  return ok();
}

Error refused() { return Error(ErrorCode::not_supported_format, std::string{}); }

// Bytes of width x height x depth RGBA pixels of the format; 0 when that does not fit.
std::uint64_t data_length(std::uint64_t width, std::uint64_t height, std::uint64_t depth, PixelFormat format) {
  // Starting from the bytes of one pixel, each factor is multiplied in with an overflow check,
  // since a wrapped product could look small enough to pass. A zero dimension also gives 0, so
  // load_vector() needs a single test for both.
  std::uint64_t n = 4 * bytes_per_channel(format);
  for (std::uint64_t factor : {width, height, depth})
    if (__builtin_mul_overflow(n, factor, &n)) return 0;
  return n;
}

Error load(impl::TextureInput& input, const void* pixels, std::uint64_t width, std::uint64_t height,
           std::uint64_t depth) {
  TextureDesc desc;
  desc.width = width;
  desc.height = height;
  desc.depth = depth;
  desc.channels = 4;
  desc.pixel_format = input.pixel_format;
  // Depth decides first: 33 x 33 x 33 is 3D, 256 x 1 x 1 is 1D and 64 x 64 x 1 is 2D. A single-row
  // PNG therefore also becomes a 1D texture, which matters to code that accepts only texture2d,
  // such as the tiled resampling.
  desc.type = depth >= 2    ? TextureDesc::Type::texture3d
              : height == 1 ? TextureDesc::Type::texture1d
                            : TextureDesc::Type::texture2d;
  desc.mem_flags = TextureDesc::kReadWrite;
  std::shared_ptr<TextureHolder> texture;
  try {
    // Make() reports failure by throwing; it is turned into an Error here, and input.texture is
    // replaced only once the new texture exists.
    texture = TextureHolder::Make(input.get_command_queue(), desc, pixels);
  } catch (const std::exception& e) {
    return Error(ErrorCode::failure, e.what());
  }
  if (!texture)
    return Error(ErrorCode::not_supported_format, format_error("Texture could not be created from the image"));
  input.texture = std::move(texture);
  return ok();
}

// Vector forms: the data must cover the whole texture.
Error load_vector(impl::TextureInput& input, const void* data, std::uint64_t bytes, std::uint64_t width,
                  std::uint64_t height, std::uint64_t depth) {
  const std::uint64_t needed = data_length(width, height, depth, input.pixel_format);
  // Surplus bytes are accepted and ignored; only too few are refused.
  if (needed == 0 || bytes < needed)
    return Error(ErrorCode::failure, "Pixel data of " + std::to_string(bytes) + " bytes does not fill a texture of " +
                                         std::to_string(width) + "x" + std::to_string(height) + "x" +
                                         std::to_string(depth));
  return load(input, data, width, height, depth);
}

}  // namespace

TextureInput::TextureInput(const void* command_queue, TextureDesc::PixelFormat pixel_format)
    : impl_(std::make_shared<impl::TextureInput>(command_queue, pixel_format)) {}

TextureInput::~TextureInput() = default;

// Both forms return a reference to the impl's own pointer, so a later load changes what it shows.
// Copy the pointer to keep a particular texture.
const std::shared_ptr<TextureHolder>& TextureInput::get_texture() const { return impl_->texture; }
std::shared_ptr<TextureHolder>& TextureInput::get_texture() { return impl_->texture; }

TextureDesc::PixelFormat TextureInput::get_pixel_format() const { return impl_->pixel_format; }
const void* TextureInput::get_command_queue() const { return impl_->get_command_queue(); }

Error TextureInput::load_from_image(const std::uint8_t* bytes, std::size_t length) {
  // With a null pointer the range must be empty, whatever length was passed; the decoder then
  // receives an empty vector.
  if (!bytes) length = 0;
  return load_from_image(std::vector<std::uint8_t>(bytes, bytes + length));
}

Error TextureInput::load_from_image(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> pixels;
  std::uint64_t width = 0, height = 0;
  if (auto error = decode(bytes, impl_->pixel_format, pixels, width, height)) return error;
  return load(*impl_, pixels.data(), width, height, 1);
}

Error TextureInput::decode_image(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& pixels,
                                 std::uint64_t& width, std::uint64_t& height, std::uint64_t& channels) {
  // The sizes are cleared first, so a failure leaves them at 0, while the caller's pixels keep
  // their old content until the conversion is complete.
  width = height = channels = 0;
  std::vector<std::uint8_t> converted;
  std::uint64_t w = 0, h = 0;
  if (auto error = decode(bytes, impl_->pixel_format, converted, w, h)) return error;
  pixels = std::move(converted);
  width = w;
  height = h;
  channels = 4;
  return ok();
}

Error TextureInput::load_lut_file(const std::string&) { return refused(); }
Error TextureInput::load_lut(const float*, std::uint64_t) { return refused(); }
Error TextureInput::load_lut(const std::vector<float>&, std::uint64_t) { return refused(); }

Error TextureInput::load_from_data(const void* pixels, std::uint64_t width, std::uint64_t height) {
  return load_from_data(pixels, width, height, 1);
}

Error TextureInput::load_from_data(const void* pixels, std::uint64_t width, std::uint64_t height,
                                   std::uint64_t depth) {
  // No byte count is available in this form, so the caller must make sure that non-null pixels
  // cover width x height x depth RGBA values in the input's pixel format.
  return load(*impl_, pixels, width, height, depth);
}

Error TextureInput::load_from_data(const std::vector<std::uint8_t>& pixels, std::uint64_t width,
                                   std::uint64_t height) {
  return load_vector(*impl_, pixels.data(), pixels.size(), width, height, 1);
}

Error TextureInput::load_from_data(const std::vector<float>& pixels, std::uint64_t width, std::uint64_t height) {
  return load_from_data(pixels, width, height, 1);
}

Error TextureInput::load_from_data(const std::vector<float>& pixels, std::uint64_t width, std::uint64_t height,
                                   std::uint64_t depth) {
  // The size is passed in bytes, and the floats are handed on without conversion. In float32
  // format a 33 x 33 x 33 table needs 35937 * 4 = 143748 floats.
  return load_vector(*impl_, pixels.data(), pixels.size() * sizeof(float), width, height, depth);
}

}  // namespace lumidrex
