/*
 * Turns encoded images and plain pixel arrays into a four-channel texture. An image is decoded,
 * brought to RGBA in the chosen pixel format and passed on as packed rows; arrays go there
 * directly, vectors after a length check. The loads meet in the pointer overload with a depth,
 * which creates the texture and replaces the held one only on success. Exceptions from OpenCV and
 * from texture creation come back as Error values.
 */
#include "lumidrex/gpu/impl/LutTextureInput.h"

#include <exception>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex::impl {
namespace {

// Scale from an image depth to the pixel format; 0 for a depth that is not supported.
double depth_scale(int depth, TextureDesc::PixelFormat format) {
  // Column order of the tables below: uint8, uint16, then float for any other format.
  const int column = format == TextureDesc::PixelFormat::uint8 ? 0 : format == TextureDesc::PixelFormat::uint16 ? 1 : 2;
  // Scales are powers of two, not ratios of the largest values: 8-bit 255 becomes 65280 in 16 bits
  // and 0.99609375 as float.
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

// Four channels of the pixel format, in place.
Error convert_image(cv::Mat& image, TextureDesc::PixelFormat format) {
  try {
    const double scale = depth_scale(image.depth(), format);
    // Zero is free to mean unsupported because no table holds it.
    if (scale == 0.0) return Error(ErrorCode::not_supported_format, format_error("Image pixel depth is not supported"));
    switch (image.channels()) {
      case 1: cv::cvtColor(image, image, cv::COLOR_GRAY2RGBA); break;
      // OpenCV decodes colour as blue, green, red, so the conversion also swaps the outer
      // channels. Images without alpha get an opaque one.
      case 3: cv::cvtColor(image, image, cv::COLOR_BGR2RGBA); break;
      case 4: cv::cvtColor(image, image, cv::COLOR_BGRA2RGBA); break;
      default:
        return Error(ErrorCode::not_supported_format, format_error("Image channels depth is not supported"));
    }
    const int type = format == TextureDesc::PixelFormat::uint8    ? CV_8UC4
                     : format == TextureDesc::PixelFormat::uint16 ? CV_16UC4
                                                                  : CV_32FC4;
    // Runs after the colour conversion, so alpha is scaled too: the 255 added to an 8-bit image
    // ends as 0.996 in float. Integer targets round and saturate: 16-bit 65535 / 256 = 255.996 is
    // stored as 255, not wrapped to 0.
    image.convertTo(image, type, scale);
    return ok();
  } catch (const std::exception& e) {
    return Error(ErrorCode::failure, e.what());
  }
}

}  // namespace

LutTextureInput::LutTextureInput(const void* command_queue, TextureDesc::PixelFormat pixel_format)
    : command_queue_(command_queue), pixel_format_(pixel_format) {}

LutTextureInput::~LutTextureInput() = default;

Error LutTextureInput::load_from_image(const void* bytes, std::uint64_t length) {
  const auto* begin = static_cast<const std::uint8_t*>(bytes);
  // A null pointer becomes an empty vector, which ends as an error in the overload below.
  // Otherwise length bytes must be readable at the pointer.
  return load_from_image(bytes ? std::vector<std::uint8_t>(begin, begin + length) : std::vector<std::uint8_t>());
}

Error LutTextureInput::load_from_image(const std::vector<std::uint8_t>& bytes) {
  cv::Mat image;
  try {
    image = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
  } catch (const std::exception& e) {
    return Error(ErrorCode::failure, e.what());
  }
  // Bytes that do not decode can leave an empty matrix without an exception. It counts as 8-bit
  // with one channel, so it passes the depth check and is refused by cvtColor, whose text is
  // returned.
  if (const Error error = convert_image(image, pixel_format_)) return error;
  // The texture is filled from packed pixels, so padding between rows would be taken for image
  // data; a clone has none.
  if (!image.isContinuous()) image = image.clone();
  // The qualified name bypasses an override in a derived class, so a decoded image always takes
  // the plain path here.
  return LutTextureInput::load_from_data(image.data, static_cast<std::uint64_t>(image.cols),
                                         static_cast<std::uint64_t>(image.rows), 1);
}

Error LutTextureInput::load_lut(const float*, std::uint64_t) { return Error(ErrorCode::not_supported_format); }

Error LutTextureInput::load_lut(const std::vector<float>&, std::uint64_t) {
  return Error(ErrorCode::not_supported_format);
}

Error LutTextureInput::load_from_data(const void* pixels, std::uint64_t width, std::uint64_t height) {
  return load_from_data(pixels, width, height, 1);
}

// The pointer must cover the whole volume in the input's pixel format, since no length comes with
// it to check.
Error LutTextureInput::load_from_data(const void* pixels, std::uint64_t width, std::uint64_t height,
                                      std::uint64_t depth) {
  TextureDesc desc;
  desc.width = width;
  desc.height = height;
  desc.depth = depth;
  desc.channels = 4;
  desc.pixel_format = pixel_format_;
  // Depth is tested first, so 16 x 1 x 4 is a 3D texture, while 256 x 1 x 1 is 1D and 512 x 512 x
  // 1 is 2D.
  desc.type = depth >= 2    ? TextureDesc::Type::texture3d
              : height == 1 ? TextureDesc::Type::texture1d
                            : TextureDesc::Type::texture2d;
  desc.mem_flags = TextureDesc::kReadWrite;
  // Built in a local variable, so that the error returns below leave texture_ untouched.
  std::shared_ptr<TextureHolder> texture;
  try {
    texture = TextureHolder::Make(command_queue_, desc, pixels);
  } catch (const std::exception& e) {
    return Error(ErrorCode::failure, e.what());
  }
  if (!texture) {
    return Error(ErrorCode::not_supported_format, format_error("Texture could not be created from the image"));
  }
  texture_ = std::move(texture);
  return ok();
}

Error LutTextureInput::load_from_data(const std::vector<float>& pixels, std::uint64_t width, std::uint64_t height) {
  return load_from_data(pixels, width, height, 1);
}

Error LutTextureInput::load_from_data(const std::vector<float>& pixels, std::uint64_t width, std::uint64_t height,
                                      std::uint64_t depth) {
  // The texture copies width x height x depth pixels: never past the end of the vector.
  const std::uint64_t needed = width * height * depth * 4 * bytes_per_channel(pixel_format_);
  // Compared in bytes because the vector serves as raw storage: its bits are passed on without
  // conversion to the pixel format. A float table of 33 x 33 x 33 needs 35937 x 16 = 574,992
  // bytes, or 143,748 vector entries. A longer vector is accepted and its tail ignored.
  if (pixels.size() * sizeof(float) < needed) {
    return Error(ErrorCode::failure, format_error("Pixel data holds %zu bytes, %llu needed",
                                                  pixels.size() * sizeof(float),
                                                  static_cast<unsigned long long>(needed)));
  }
  return load_from_data(static_cast<const void*>(pixels.data()), width, height, depth);
}

}  // namespace lumidrex::impl
