// Host images to textures and back: padded and bottom-up rows, OpenCL buffers, clipped bounds,
// and the checks that refuse an image before any transfer.
#include "lumidrex/ofx/plugin/HostFrame.h"

#include <gtest/gtest.h>

#include <CL/cl.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"
#include "lumidrex/ofx/plugin/RenderFailure.h"
#include "lumidrex/testing/Environment.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex::ofx {
namespace {

// No source value equals it: row y spans 100y to 100y + x + 0.75 and x stays below 10 in these
// tests, so a 99 means the float was not written.
constexpr float kUntouched = 99.0f;
constexpr char kUpload[] = "kernel_buffer_to_texture";
constexpr char kDownload[] = "kernel_texture_to_buffer";

// Channel c of pixel (x, y) of the source.
float value(long x, long y, int c) { return static_cast<float>(y * 100 + x) + 0.25f * static_cast<float>(c); }

// Frame memory of h rows of |row_bytes| bytes, every float kUntouched; data() is row 0, which
// is the last row in memory when row_bytes is negative.
struct Rows {
  long row_bytes;
  long height;
  std::vector<float> memory;
  // Sized by the distance between rows, padding included: -128 bytes and 5 rows give 32 * 5 = 160
  // floats.
  Rows(long rb, long h) : row_bytes(rb), height(h), memory(static_cast<std::size_t>(std::labs(rb) / 4 * h), kUntouched) {}
  // With -112 bytes and 5 rows, row 0 starts 4 * 28 = 112 floats in, and row 4 at the start of
  // memory.
  float* data() { return row_bytes >= 0 ? memory.data() : memory.data() + (height - 1) * (-row_bytes / 4); }
  float* at(long x, long y) { return reinterpret_cast<float*>(reinterpret_cast<char*>(data()) + y * row_bytes) + x * 4; }
};

// Adds OpenCL buffers to the queue fixture. The fixture owns each buffer made through buffer(), so
// a test that stops early still releases them in TearDown.
class HostFrames : public lumidrex::test::QueueFixture {
 protected:
  void TearDown() override {
    QueueFixture::TearDown();
    for (cl_mem b : buffers) clReleaseMemObject(b);
  }

  cl_command_queue cl_queue() const { return static_cast<cl_command_queue>(const_cast<void*>(queue)); }
  // The query adds no reference to the context, so callers must not release it.
  cl_context context() const {
    cl_context c = nullptr;
    clGetCommandQueueInfo(cl_queue(), CL_QUEUE_CONTEXT, sizeof c, &c, nullptr);
    return c;
  }
  // Copies host into the new buffer, so later kernel writes do not show in host; fetch them with
  // read(). A context passed as in replaces the queue's own.
  cl_mem buffer(std::vector<float>& host, cl_context in = nullptr) {
    cl_int status = CL_SUCCESS;
    cl_mem b = clCreateBuffer(in ? in : context(), CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, host.size() * 4,
                              host.data(), &status);
    EXPECT_EQ(status, CL_SUCCESS);
    buffers.push_back(b);
    return b;
  }
  std::vector<float> read(cl_mem b, std::size_t floats) {
    std::vector<float> out(floats);
    EXPECT_EQ(clEnqueueReadBuffer(cl_queue(), b, CL_TRUE, 0, floats * 4, out.data(), 0, nullptr, nullptr), CL_SUCCESS);
    return out;
  }

  std::vector<cl_mem> buffers;
};

// The source pixels over bounds, in rows of row_bytes.
Rows source_rows(const OfxRectI& bounds, long row_bytes) {
  Rows rows(row_bytes, bounds.y2 - bounds.y1);
  // Only the width of bounds is filled; padding keeps kUntouched. Values use absolute coordinates,
  // so a frame placed at the wrong offset gives wrong numbers.
  for (long y = 0; y < rows.height; ++y)
    for (long x = 0; x < bounds.x2 - bounds.x1; ++x)
      for (int c = 0; c < 4; ++c) rows.at(x, y)[c] = value(x + bounds.x1, y + bounds.y1, c);
  return rows;
}

// Every float of rows: the source's value inside covered (absolute coordinates), else kUntouched.
void expect_rows(Rows& rows, const OfxRectI& bounds, const OfxRectI& covered) {
  const long width = bounds.x2 - bounds.x1;
  // Pixels per row with padding, rounded down: 152 bytes give 9, so for a 7 pixel wide image two
  // padding pixels are checked too.
  const long stride = std::labs(rows.row_bytes) / 16;
  for (long y = 0; y < rows.height; ++y) {
    for (long x = 0; x < stride; ++x) {
      const long ax = x + bounds.x1, ay = y + bounds.y1;
      const bool inside = x < width && ax >= covered.x1 && ax < covered.x2 && ay >= covered.y1 && ay < covered.y2;
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(rows.at(x, y)[c], inside ? value(ax, ay, c) : kUntouched)
            << "x " << x << " y " << y << " c " << c << " row bytes " << rows.row_bytes;
    }
  }
}

// Texture rows are packed and run from bounds.y1 up, whatever the row order of the host image was.
void expect_texture(const std::shared_ptr<TextureHolder>& texture, const OfxRectI& bounds) {
  ASSERT_TRUE(texture);
  const long w = bounds.x2 - bounds.x1, h = bounds.y2 - bounds.y1;
  ASSERT_EQ(texture->get_width(), static_cast<std::uint64_t>(w));
  ASSERT_EQ(texture->get_height(), static_cast<std::uint64_t>(h));
  std::vector<float> pixels;
  ASSERT_FALSE(texture->get_bytes(pixels));
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(pixels[static_cast<std::size_t>((y * w + x) * 4 + c)], value(x + bounds.x1, y + bounds.y1, c));
}

TEST_F(HostFrames, HostRowsPackedPaddedAndBottomUp) {
  const OfxRectI bounds{3, 2, 10, 7};
  // Packed rows of 112 bytes, 152 with padding that is no whole number of pixels, then bottom-up
  // rows of 112 and 128.
  for (const long row_bytes : {7L * 16, 7L * 16 + 40, -7L * 16, -(7L * 16 + 16)}) {
    auto rows = source_rows(bounds, row_bytes);
    const HostFrame source{rows.data(), bounds, row_bytes, false};
    check_frame(queue, source, "source");
    Image2Texture upload(queue, source, false, kUpload, true, "");
    expect_texture(upload.get_texture(), bounds);

    Rows out(row_bytes, 5);
    ImageFromTexture(queue, HostFrame{out.data(), bounds, row_bytes, false}, upload.get_texture(), bounds, false,
                     kDownload, true, "");
    expect_rows(out, bounds, bounds);
  }
}

TEST_F(HostFrames, BufferRowsPackedAndPadded) {
  const OfxRectI bounds{0, 0, 9, 4};
  // Positive row sizes only, since check_frame refuses a bottom-up buffer.
  for (const long row_bytes : {9L * 16, 9L * 16 + 64}) {
    auto rows = source_rows(bounds, row_bytes);
    const HostFrame source{buffer(rows.memory), bounds, row_bytes, true};
    check_frame(queue, source, "source");
    Image2Texture upload(queue, source, false, kUpload, true, "");
    expect_texture(upload.get_texture(), bounds);

    Rows out(row_bytes, 4);
    cl_mem out_buffer = buffer(out.memory);
    ImageFromTexture(queue, HostFrame{out_buffer, bounds, row_bytes, true}, upload.get_texture(), bounds, false,
                     kDownload, true, "");
    // The kernel wrote to the buffer, not to the vector; out.memory still holds the fill until
    // this read.
    out.memory = read(out_buffer, out.memory.size());
    expect_rows(out, bounds, bounds);
  }
}

TEST_F(HostFrames, OnlyWhereTheOutputMeetsTheSourceIsWritten) {
  const OfxRectI source_bounds{0, 0, 4, 3};
  auto rows = source_rows(source_bounds, 4 * 16);
  Image2Texture upload(queue, HostFrame{rows.data(), source_bounds, 4 * 16, false}, false, kUpload, true, "");
  for (const bool device : {false, true}) {
    // Against the 4 by 3 source, the first output meets it in {2, 1, 4, 3} and runs past its far
    // edges; the second meets it in {0, 0, 3, 2} and starts before its near ones.
    for (const OfxRectI output_bounds : {OfxRectI{2, 1, 6, 5}, OfxRectI{-1, -2, 3, 2}}) {
      const OfxRectI meet{std::max(output_bounds.x1, 0), std::max(output_bounds.y1, 0), std::min(output_bounds.x2, 4),
                          std::min(output_bounds.y2, 3)};
      // Both outputs are 4 by 4; each 80-byte row adds one padding pixel that must stay untouched.
      Rows out(4 * 16 + 16, 4);
      if (device) {
        cl_mem b = buffer(out.memory);
        ImageFromTexture(queue, HostFrame{b, output_bounds, out.row_bytes, true}, upload.get_texture(), source_bounds,
                         false, kDownload, true, "");
        out.memory = read(b, out.memory.size());
      } else {
        ImageFromTexture(queue, HostFrame{out.data(), output_bounds, out.row_bytes, false}, upload.get_texture(),
                         source_bounds, false, kDownload, true, "");
      }
      expect_rows(out, output_bounds, meet);
    }
  }
}

TEST_F(HostFrames, ImagesThatCannotBeTransferredAreRefused) {
  const OfxRectI bounds{0, 0, 4, 2};
  std::vector<float> host(4 * 2 * 4, 0.0f);
  // One float short: 124 bytes where the frame of two 64-byte rows needs 128.
  std::vector<float> short_host(4 * 2 * 4 - 1, 0.0f);
  cl_mem whole = buffer(host);
  cl_mem short_buffer = buffer(short_host);
  cl_device_id device = nullptr;
  clGetCommandQueueInfo(cl_queue(), CL_QUEUE_DEVICE, sizeof device, &device, nullptr);
  cl_context other = clCreateContext(nullptr, 1, &device, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  cl_mem foreign = buffer(host, other);

  struct Case {
    const char* what;
    HostFrame frame;
    OfxStatus status;  // kOfxStatOK: accepted
  };
  // A row needs 4 * 16 = 64 bytes. host.data() + 16 is the second row in memory, where a bottom-up
  // frame has its row 0. With 80-byte rows the second ends at byte 144 even without its padding,
  // past the 128 in whole.
  const Case cases[] = {
      {"packed host rows", {host.data(), bounds, 64, false}, kOfxStatOK},
      {"bottom-up host rows", {host.data() + 16, bounds, -64, false}, kOfxStatOK},
      {"no pixel data", {nullptr, bounds, 64, false}, kOfxStatFailed},
      {"empty bounds", {host.data(), {0, 0, 4, 0}, 64, false}, kOfxStatFailed},
      {"rows shorter than the width", {host.data(), bounds, 60, false}, kOfxStatErrUnsupported},
      {"bottom-up rows shorter than the width", {host.data(), bounds, -60, false}, kOfxStatErrUnsupported},
      {"whole buffer", {whole, bounds, 64, true}, kOfxStatOK},
      {"bottom-up buffer", {whole, bounds, -64, true}, kOfxStatErrUnsupported},
      {"buffer short of the frame", {short_buffer, bounds, 64, true}, kOfxStatFailed},
      {"padded rows past the buffer's end", {whole, bounds, 80, true}, kOfxStatFailed},
      {"buffer of another context", {foreign, bounds, 64, true}, kOfxStatFailed},
  };
  for (const auto& c : cases) {
    // check_frame returns for a good frame and throws RenderFailure otherwise. Both branches
    // compare with c.status, so a wrong accept and a wrong refusal both fail.
    try {
      check_frame(queue, c.frame, "source");
      EXPECT_EQ(c.status, kOfxStatOK) << c.what << " was accepted";
    } catch (const RenderFailure& e) {
      EXPECT_EQ(e.status(), c.status) << c.what << ": " << e.what();
      // rfind from position 0 tests for a prefix: the name passed to check_frame opens the
      // message.
      EXPECT_EQ(std::string(e.what()).rfind("source image: ", 0), 0u) << e.what();
    }
  }
  // foreign still holds this context until TearDown releases the buffer.
  clReleaseContext(other);
}

}  // namespace
}  // namespace lumidrex::ofx
