#include "lumidrex/gpu/TextureInput.h"

#include <cstring>
#include <exception>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "lumidrex/gpu/Command.h"

namespace lumidrex {
namespace impl {

class TextureInput : public lumidrex::Command {
 public:
  TextureInput(const void* command_queue, TextureDesc::PixelFormat format)
      : lumidrex::Command(command_queue, true), pixel_format(format) {}

  std::shared_ptr<TextureHolder> texture;
  TextureDesc::PixelFormat pixel_format;
};

}  // namespace impl

namespace {

using PixelFormat = TextureDesc::PixelFormat;

// Scale from an image depth to the pixel format: columns unsigned 8-bit, unsigned 16-bit,
// any other format. Zero for depths that are not supported.
double depth_scale(int depth, PixelFormat format) {
  const int column = format == PixelFormat::uint8 ? 0 : format == PixelFormat::uint16 ? 1 : 2;
  static constexpr double k8[] = {1.0, 256.0, 1.0 / 256.0};
  static constexpr double k16[] = {1.0 / 256.0, 1.0, 1.0 / 65536.0};
  static constexpr double k32s[] = {1.0 / 65536.0, 1.0 / 256.0, 1.0 / 16777216.0};
  static constexpr double kFloat[] = {256.0, 65536.0, 1.0};
  switch (depth) {
    case CV_8U:
    case CV_8S: return k8[column];
    case CV_16U: return k16[column];
    case CV_32S: return k32s[column];
    case CV_32F:
    case CV_64F:
    case CV_16F: return kFloat[column];
    default: return 0.0;
  }
}

// Element type of the converted image for a pixel format; -1 when none holds it.
int target_type(PixelFormat format) {
  switch (format) {
    case PixelFormat::uint8: return CV_8UC4;
    case PixelFormat::uint16: return CV_16UC4;
    case PixelFormat::half_float: return CV_16FC4;
    case PixelFormat::float32: return CV_32FC4;
    case PixelFormat::uint32: break;
  }
  return -1;
}

// The decoded image as RGBA of the pixel format, in place.
Error convert_image(cv::Mat& image, PixelFormat format) {
  try {
    const double scale = depth_scale(image.depth(), format);
    const int type = target_type(format);
    if (scale == 0.0 || type < 0)
      return Error(ErrorCode::not_supported_format, format_error("Image pixel depth is not supported"));
    switch (image.channels()) {
      case 1: cv::cvtColor(image, image, cv::COLOR_GRAY2RGBA); break;
      case 3: cv::cvtColor(image, image, cv::COLOR_BGR2RGBA); break;
      case 4: cv::cvtColor(image, image, cv::COLOR_BGRA2RGBA); break;
      default: return Error(ErrorCode::not_supported_format, format_error("Image channels depth is not supported"));
    }
    image.convertTo(image, type, scale, 0.0);
    return ok();
  } catch (const std::exception& e) {
    return Error(ErrorCode::failure, e.what());
  }
}

Error decode(const std::vector<std::uint8_t>& bytes, PixelFormat format, cv::Mat& image) {
  try {
    image = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
  } catch (const std::exception& e) {
    return Error(ErrorCode::failure, e.what());
  }
  return convert_image(image, format);
}

Error refused() { return Error(ErrorCode::not_supported_format, std::string{}); }

// Bytes of width x height x depth RGBA pixels of the format; 0 when that does not fit.
std::uint64_t data_length(std::uint64_t width, std::uint64_t height, std::uint64_t depth, PixelFormat format) {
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
  desc.type = depth >= 2    ? TextureDesc::Type::texture3d
              : height == 1 ? TextureDesc::Type::texture1d
                            : TextureDesc::Type::texture2d;
  desc.mem_flags = TextureDesc::kReadWrite;
  std::shared_ptr<TextureHolder> texture;
  try {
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

const std::shared_ptr<TextureHolder>& TextureInput::get_texture() const { return impl_->texture; }
std::shared_ptr<TextureHolder>& TextureInput::get_texture() { return impl_->texture; }

TextureDesc::PixelFormat TextureInput::get_pixel_format() const { return impl_->pixel_format; }
const void* TextureInput::get_command_queue() const { return impl_->get_command_queue(); }

Error TextureInput::load_from_image(const std::uint8_t* bytes, std::size_t length) {
  if (!bytes) length = 0;
  return load_from_image(std::vector<std::uint8_t>(bytes, bytes + length));
}

Error TextureInput::load_from_image(const std::vector<std::uint8_t>& bytes) {
  cv::Mat image;
  if (auto error = decode(bytes, impl_->pixel_format, image)) return error;
  return load(*impl_, image.data, static_cast<std::uint64_t>(image.cols), static_cast<std::uint64_t>(image.rows), 1);
}

Error TextureInput::decode_image(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& pixels,
                                 std::uint64_t& width, std::uint64_t& height, std::uint64_t& channels) {
  width = height = channels = 0;
  cv::Mat image;
  if (auto error = decode(bytes, impl_->pixel_format, image)) return error;
  pixels.assign(image.data, image.data + image.total() * image.elemSize());
  width = static_cast<std::uint64_t>(image.cols);
  height = static_cast<std::uint64_t>(image.rows);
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
  return load_vector(*impl_, pixels.data(), pixels.size() * sizeof(float), width, height, depth);
}

}  // namespace lumidrex
