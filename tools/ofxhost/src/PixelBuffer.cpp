/*
 * Converts images between the host's float RGBA form and the pixel depth and component layout a
 * plug-in asked for, and describes the result to the plug-in as an image property set. make_buffer
 * produces the packed host bytes, upload optionally mirrors them into an OpenCL buffer, and
 * to_host_image reverses the path, downloading first if a device buffer exists. ImageProps
 * publishes either the device buffer or the host bytes, so an upload has to happen before it is
 * constructed.
 */
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <stdexcept>

#include "Render.h"
#include "Schema.h"
#include "lumidrex/ofx/api/Api.h"

namespace lumidrex::ofxhost {
namespace {

// Pairs the OpenCV sample type with the factor between float and stored samples. Integer depths
// map 1.0 to their maximum, while half and float keep values unscaled.
struct Depth {
  int cv_depth;
  double scale;  // float value to sample
};

Depth depth_of(const std::string& depth) {
  if (depth == kOfxBitDepthByte) return {CV_8U, 255.0};
  if (depth == kOfxBitDepthShort) return {CV_16U, 65535.0};
  if (depth == kOfxBitDepthHalf) return {CV_16F, 1.0};
  // An unrecognised depth string is treated as 32-bit float.
  return {CV_32F, 1.0};
}

// Anything other than RGB or Alpha counts as four channels.
int channels_of(const std::string& components) {
  if (components == kOfxImageComponentRGB) return 3;
  if (components == kOfxImageComponentAlpha) return 1;
  return 4;
}

}  // namespace

// The buffer owns its cl_mem and releases it here, so the handle must not be used once the last
// shared_ptr is gone.
PixelBuffer::~PixelBuffer() {
  if (device) clReleaseMemObject(device);
}

std::shared_ptr<PixelBuffer> make_buffer(const HostImage& image, const std::string& depth,
                                         const std::string& components) {
  // Wraps the caller's pixels without copying. The const_cast is there because cv::Mat takes a
  // non-const pointer; the data is only read.
  cv::Mat rgba(image.height, image.width, CV_32FC4, const_cast<float*>(image.pixels.data()));
  cv::Mat channels;
  const int n = channels_of(components);
  if (n == 3)
    cv::cvtColor(rgba, channels, cv::COLOR_RGBA2RGB);
  else if (n == 1)
    cv::extractChannel(rgba, channels, 3);
  else
    channels = rgba;
  const auto d = depth_of(depth);
  cv::Mat samples;
  // For integer depths convertTo rounds and clamps: 0.25 becomes 64 in bytes (63.75 rounded), and
  // 1.2 becomes 255. Values above 1.0 survive only in the half and float depths.
  channels.convertTo(samples, CV_MAKETYPE(d.cv_depth, n), d.scale);

  auto buffer = std::make_shared<PixelBuffer>();
  buffer->width = image.width;
  buffer->height = image.height;
  buffer->depth = depth;
  buffer->components = components;
  // Rows are packed without padding. For byte RGB at width 1920 that is 3 * 1920 = 5760 bytes.
  buffer->row_bytes = static_cast<int>(samples.elemSize()) * image.width;
  buffer->bytes.resize(static_cast<std::size_t>(buffer->row_bytes) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    std::memcpy(buffer->bytes.data() + static_cast<std::size_t>(y) * buffer->row_bytes, samples.ptr(y),
                static_cast<std::size_t>(buffer->row_bytes));
  return buffer;
}

void upload(PixelBuffer& buffer, OpenCLContext& opencl) {
  buffer.device = opencl.upload(buffer.bytes.data(), buffer.bytes.size());
  // A plain pointer is kept for the later download, so the context must outlive the buffer's use
  // in to_host_image.
  buffer.opencl = &opencl;
}

HostImage to_host_image(PixelBuffer& buffer) {
  // Rendered results may sit on the device, so the host bytes are overwritten with them before
  // being read. This is why the buffer is not const.
  if (buffer.device) buffer.opencl->download(buffer.device, buffer.bytes.data(), buffer.bytes.size());
  const int n = channels_of(buffer.components);
  const auto d = depth_of(buffer.depth);
  cv::Mat samples(buffer.height, buffer.width, CV_MAKETYPE(d.cv_depth, n), buffer.bytes.data(),
                  static_cast<std::size_t>(buffer.row_bytes));
  cv::Mat values;
  samples.convertTo(values, CV_MAKETYPE(CV_32F, n), 1.0 / d.scale);
  cv::Mat rgba;
  if (n == 3) {
    // The added alpha channel is 1.0, so RGB images come back opaque.
    cv::cvtColor(values, rgba, cv::COLOR_RGB2RGBA);
  } else if (n == 1) {
    // Alpha-only images come back with black colour and the samples in the fourth channel, where
    // make_buffer took them from.
    cv::Mat zero = cv::Mat::zeros(values.size(), CV_32F);
    cv::merge(std::vector<cv::Mat>{zero, zero, zero, values}, rgba);
  } else {
    rgba = values;
  }
  HostImage image(buffer.width, buffer.height);
  for (int y = 0; y < buffer.height; ++y)
    std::memcpy(image.at(0, y), rgba.ptr<float>(y), static_cast<std::size_t>(buffer.width) * 4 * sizeof(float));
  return image;
}

// Returns a reference to a per-thread slot, so callers can assign through it as well as read it.
// It starts as null on each thread and does not own the context.
RenderContext*& current_render() {
  thread_local RenderContext* render = nullptr;
  return render;
}

// Holds a share of the pixel buffer, so the address published as image data stays valid as long as
// this property set lives.
ImageProps::ImageProps(Instance& instance, std::shared_ptr<PixelBuffer> pixels, const std::string& premultiplication,
                       const std::string& id)
    : PropertySet("image"), owner(instance), buffer(std::move(pixels)) {
  // Must come before the setters, which throw for a property that has not been declared.
  declare_image(*this);
  // Reads the member buffer, because the pixels argument was moved from. With a device buffer the
  // plug-in receives the cl_mem itself, not an address of host memory.
  set_pointer(kOfxImagePropData, buffer->device ? static_cast<void*>(buffer->device) : buffer->bytes.data());
  set_ints(kOfxImagePropBounds, {0, 0, buffer->width, buffer->height});
  set_ints(kOfxImagePropRegionOfDefinition, {0, 0, buffer->width, buffer->height});
  set_int(kOfxImagePropRowBytes, buffer->row_bytes);
  set_string(kOfxImageEffectPropPixelDepth, buffer->depth);
  set_string(kOfxImageEffectPropComponents, buffer->components);
  set_string(kOfxImageEffectPropPreMultiplication, premultiplication);
  set_string(kOfxImagePropUniqueIdentifier, id);
}

}  // namespace lumidrex::ofxhost
