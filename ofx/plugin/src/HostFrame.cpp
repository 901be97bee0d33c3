/*
 * Moves pixels between the images of an OFX host and GPU textures. HostFrame::of records an
 * image's pointer, bounds and row pitch, and check_frame has to accept that record first, since
 * the two transfer classes do their pitch and size arithmetic without further tests. Image2Texture
 * uploads a frame and ImageFromTexture writes a texture back. Where the rows are not packed or the
 * bounds differ, both go through a packed copy: a pooled OpenCL buffer for device frames, a vector
 * for host memory.
 */
#include "lumidrex/ofx/plugin/HostFrame.h"

#include <CL/cl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/ofx/api/ImageEffect.h"
#include "lumidrex/ofx/plugin/RenderFailure.h"
#include "lumidrex/ofx/support/Clip.h"

namespace lumidrex::ofx {
namespace {

// Four 32-bit floats make 16 bytes per pixel, so a packed row of 1920 pixels takes 30720 bytes.
constexpr std::uint64_t kPixelBytes = 4 * sizeof(float);

[[noreturn]] void fail(OfxStatus status, const char* role, const std::string& text) {
  throw RenderFailure(status, std::string(role) + " image: " + text);
}

cl_command_queue cl_queue(const void* queue) { return static_cast<cl_command_queue>(const_cast<void*>(queue)); }
cl_mem cl_buffer(const void* data) { return static_cast<cl_mem>(const_cast<void*>(data)); }

// A packed device buffer of a whole frame from the pool of the queue.
std::shared_ptr<MemoryHolder> staging_buffer(const void* queue, std::uint64_t width, std::uint64_t height) {
  return TexturePool::shared().buffer(queue, width * height * kPixelBytes);
}

// Copies a rectangle between two buffers on the queue, bytes x rows, each side with its own
// byte origin and row pitch.
void copy_rect(const void* queue, const void* from, std::size_t from_x, std::size_t from_y, std::size_t from_pitch,
               const void* to, std::size_t to_x, std::size_t to_y, std::size_t to_pitch, std::size_t bytes,
               std::size_t rows) {
  const std::size_t from_origin[3] = {from_x, from_y, 0};
  const std::size_t to_origin[3] = {to_x, to_y, 0};
  // The first entry counts bytes and the second rows, so the x origins must be byte offsets while
  // the y origins stay row numbers.
  const std::size_t region[3] = {bytes, rows, 1};
  // The zero slice pitches suit a region of depth 1. The copy is non-blocking and gives no event,
  // so a success status means only that it was queued.
  const cl_int status = clEnqueueCopyBufferRect(cl_queue(queue), cl_buffer(from), cl_buffer(to), from_origin,
                                                to_origin, region, from_pitch, 0, to_pitch, 0, 0, nullptr, nullptr);
  if (status != CL_SUCCESS)
    throw RenderFailure(kOfxStatFailed, "OpenCL buffer rows could not be copied: " + std::to_string(status));
}

OfxRectI intersection(const OfxRectI& a, const OfxRectI& b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

bool same(const OfxRectI& a, const OfxRectI& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

}  // namespace

HostFrame HostFrame::of(const OFX::Image& image, bool device) {
  return {image.getPixelData(), image.getBounds(), image.getRowBytes(), device};
}

// Throws RenderFailure at the first rule the frame breaks; role names the image in the text. The
// queue is used only for device frames.
void check_frame(const void* queue, const HostFrame& frame, const char* role) {
  if (!frame.data) fail(kOfxStatFailed, role, "no pixel data");
  if (frame.bounds.x2 <= frame.bounds.x1 || frame.bounds.y2 <= frame.bounds.y1) fail(kOfxStatFailed, role, "empty bounds");
  const long row = static_cast<long>(frame.width() * kPixelBytes);
  // Host memory may run bottom-up with a negative pitch as long as its magnitude holds a row: for
  // 100 pixels, 1600 bytes, a pitch of -1600 passes and 1500 fails. A device frame needs a
  // positive pitch, because OpenCL takes it as an unsigned size.
  if (frame.row_bytes < row && (frame.device || -frame.row_bytes < row))
    fail(kOfxStatErrUnsupported, role, "row bytes " + std::to_string(frame.row_bytes) + " for rows of " +
                                           std::to_string(row) + " bytes");
  if (!frame.device) return;

  cl_mem buffer = cl_buffer(frame.data);
  cl_mem_object_type type = 0;
  std::size_t size = 0;
  cl_context buffer_context = nullptr, queue_context = nullptr;
  if (clGetMemObjectInfo(buffer, CL_MEM_TYPE, sizeof type, &type, nullptr) != CL_SUCCESS || type != CL_MEM_OBJECT_BUFFER ||
      clGetMemObjectInfo(buffer, CL_MEM_SIZE, sizeof size, &size, nullptr) != CL_SUCCESS ||
      clGetMemObjectInfo(buffer, CL_MEM_CONTEXT, sizeof buffer_context, &buffer_context, nullptr) != CL_SUCCESS)
    fail(kOfxStatFailed, role, "pixel data is no OpenCL buffer");
  // OpenCL commands can only use memory objects from the context of their queue, so a mismatch is
  // caught here instead of at the first copy.
  if (clGetCommandQueueInfo(cl_queue(queue), CL_QUEUE_CONTEXT, sizeof queue_context, &queue_context, nullptr) !=
          CL_SUCCESS ||
      buffer_context != queue_context)
    fail(kOfxStatFailed, role, "OpenCL buffer of another context than the command queue");
  // The last row needs no padding after it. With 10 rows of 1600 bytes at a pitch of 1792 that is
  // 1792 * 9 + 1600 = 17728 bytes, not 17920.
  const std::uint64_t needed = static_cast<std::uint64_t>(frame.row_bytes) * (frame.height() - 1) + static_cast<std::uint64_t>(row);
  if (size < needed)
    fail(kOfxStatFailed, role, "OpenCL buffer of " + std::to_string(size) + " bytes for a frame of " +
                                   std::to_string(needed) + " bytes");
}

Image2Texture::Image2Texture(const void* queue, const HostFrame& frame, bool half_float, const std::string& kernel_name,
                             bool wait_until_completed, const std::string& library_path) {
  const auto w = frame.width(), h = frame.height();
  const auto upload = [&](const void* data, bool device) {
    texture_ = Rgba2Texture(queue, static_cast<const float*>(data), w, h, device, half_float, kernel_name,
                            wait_until_completed, library_path)
                   .get_texture();
  };
  if (frame.packed()) {
    upload(frame.data, frame.device);
    return;
  }
  const std::size_t row = w * kPixelBytes;
  // The row padding is stripped on the device; staging_ keeps the pooled buffer held as long as
  // this object lives.
  if (frame.device) {
    staging_ = staging_buffer(queue, w, h);
    copy_rect(queue, frame.data, 0, 0, static_cast<std::size_t>(frame.row_bytes), staging_->get_memory(), 0, 0, row,
              row, h);
    upload(staging_->get_memory(), true);
    return;
  }
  std::vector<float> packed(w * h * 4);
  const auto* rows = static_cast<const unsigned char*>(frame.data);
  // The signed product lets a negative pitch step backwards from the first row's address.
  for (std::uint64_t y = 0; y < h; ++y)
    std::memcpy(packed.data() + y * w * 4, rows + static_cast<long>(y) * frame.row_bytes, row);
  upload(packed.data(), false);
}

ImageFromTexture::ImageFromTexture(const void* queue, const HostFrame& frame,
                                   const std::shared_ptr<TextureHolder>& texture, const OfxRectI& texture_bounds,
                                   bool half_float, const std::string& kernel_name, bool wait_until_completed,
                                   const std::string& library_path) {
  const auto download = [&](void* data, bool device) {
    RgbaFromTexture(queue, static_cast<float*>(data), texture, device, half_float, kernel_name, wait_until_completed,
                    library_path);
  };
  if (same(frame.bounds, texture_bounds) && frame.packed()) {
    download(frame.data, frame.device);
    return;
  }

  // Only the overlap is written; frame pixels outside it keep what they held. For a texture over
  // (0,0)-(1920,1080) and a frame over (100,50)-(600,350), each row is 500 * 16 = 8000 bytes, read
  // from byte 1600 of texture row 50 onwards and written from the frame's first byte.
  const OfxRectI part = intersection(frame.bounds, texture_bounds);
  if (part.x2 <= part.x1 || part.y2 <= part.y1) return;
  const std::size_t tw = texture->get_width(), th = texture->get_height();
  const std::size_t texture_row = tw * kPixelBytes;
  const std::size_t bytes = static_cast<std::size_t>(part.x2 - part.x1) * kPixelBytes;
  const std::size_t rows = static_cast<std::size_t>(part.y2 - part.y1);
  const std::size_t from_x = static_cast<std::size_t>(part.x1 - texture_bounds.x1) * kPixelBytes;
  const std::size_t from_y = static_cast<std::size_t>(part.y1 - texture_bounds.y1);
  const std::size_t to_x = static_cast<std::size_t>(part.x1 - frame.bounds.x1) * kPixelBytes;
  const std::size_t to_y = static_cast<std::size_t>(part.y1 - frame.bounds.y1);
  if (frame.device) {
    staging_ = staging_buffer(queue, tw, th);
    download(staging_->get_memory(), true);
    copy_rect(queue, staging_->get_memory(), from_x, from_y, texture_row, frame.data, to_x, to_y,
              static_cast<std::size_t>(frame.row_bytes), bytes, rows);
    return;
  }
  std::vector<float> packed(tw * th * 4);
  download(packed.data(), false);
  const auto* from = reinterpret_cast<const unsigned char*>(packed.data());
  auto* to = static_cast<unsigned char*>(frame.data);
  for (std::size_t y = 0; y < rows; ++y)
    std::memcpy(to + static_cast<long>(to_y + y) * frame.row_bytes + static_cast<long>(to_x),
                from + (from_y + y) * texture_row + from_x, bytes);
}

}  // namespace lumidrex::ofx
