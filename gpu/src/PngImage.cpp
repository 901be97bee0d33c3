/*
 * Decodes a PNG held in memory into packed rows of 1, 3 or 4 channels with 8 or 16 bits per
 * sample. decode_png checks the signature, reads the header, tests the size and only then
 * allocates the pixels and reads the rows. A libpng error stores its text in Source and jumps back
 * to the step that was running, which returns false.
 */
#include "lumidrex/gpu/PngImage.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

namespace lumidrex {
namespace {

constexpr std::uint32_t kMaxSide = 1u << 20;
// Applies on top of the side limit: 40000 by 40000 passes the sides but has 1.6 billion pixels,
// over the limit of 1073741824.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 30;

// The file in memory, and the text of libpng's last error.
struct Source {
  // Points into the caller's bytes without owning them, so they must stay alive during the
  // decoding.
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  char message[256] = {};
};

void read_bytes(png_structp png, png_bytep out, std::size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // Compares with what is left instead of adding count to at, which could overflow. png_error does
  // not return, so the copy is not reached.
  if (count > source->size - source->at) png_error(png, "PNG data ends early");
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* source = static_cast<Source*>(png_get_error_ptr(png));
  // The text is copied, cut to 255 characters, because it has to outlive the jump.
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void on_warning(png_structp, png_const_charp) {}

struct Layout {
  png_uint_32 width = 0, height = 0;
  int channels = 0, bit_depth = 0;
  std::size_t row_bytes = 0;
};

// The two steps that call into libpng return false after a libpng error. They hold no
// objects with destructors, as libpng leaves them by longjmp.
bool read_layout(png_structp png, png_infop info, Layout& layout) {
  // Each step sets its own jump point, because one set in a function that has returned must not be
  // used.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  png_bytep alpha = nullptr;
  int transparent = 0;
  png_color_16p transparent_colour = nullptr;
  png_get_tRNS(png, info, &alpha, &transparent, &transparent_colour);

  int channels = 1;
  // A palette or RGB image gets a fourth channel only if it has a tRNS chunk; plain grey stays at
  // one channel either way.
  if (colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_PALETTE) channels = transparent > 0 ? 4 : 3;
  if (colour == PNG_COLOR_TYPE_GRAY_ALPHA || colour == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  if (channels < 4)
    png_set_strip_alpha(png);
  else
    png_set_tRNS_to_alpha(png);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  // Grey with alpha has no two-channel form here: the grey value is repeated into red, green and
  // blue, giving 4 channels.
  if (channels > 1 && (colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  // PNG stores 16-bit samples with the high byte first, so little-endian machines need them
  // swapped.
  if (depth == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  png_set_interlace_handling(png);
  // Must follow all the transformations, so that png_get_rowbytes reports the size of the
  // converted rows.
  png_read_update_info(png, info);

  layout.width = width;
  layout.height = height;
  layout.channels = channels;
  layout.bit_depth = depth == 16 ? 16 : 8;
  layout.row_bytes = png_get_rowbytes(png, info);
  return true;
}

bool read_rows(png_structp png, png_infop end, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reads on to the end of the file, so data cut off after the last row still counts as an error.
  png_read_end(png, end);
  return true;
}

struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop end = nullptr;
  // Also cleans up when creation stopped halfway, as the pointers not yet made are null.
  ~Reader() { png_destroy_read_struct(&png, &info, &end); }
};

Error failed(const std::string& text) { return Error(ErrorCode::failure, text); }

}  // namespace

expected<PngImage> decode_png(std::span<const std::uint8_t> bytes) {
  // Declared before the reader, so it outlives the libpng structures that point to it.
  Source source;
  source.data = bytes.data();
  source.size = bytes.data() ? bytes.size() : 0;
  if (source.size < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return unexpected(failed("not a PNG file"));

  Reader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
  if (reader.png) reader.info = png_create_info_struct(reader.png);
  if (reader.info) reader.end = png_create_info_struct(reader.png);
  // Each creation depends on the one before, so testing the last pointer covers all three.
  if (!reader.end) return unexpected(Error(ErrorCode::memory_error, "PNG reader could not be made"));
  png_set_read_fn(reader.png, &source, read_bytes);

  Layout layout;
  if (!read_layout(reader.png, reader.info, layout)) return unexpected(failed(source.message));
  // Tested before the allocation, so a header alone cannot demand a huge buffer.
  if (layout.width > kMaxSide || layout.height > kMaxSide ||
      std::uint64_t{layout.width} * layout.height > kMaxPixels)
    return unexpected(failed("PNG image too large"));
  const std::size_t bytes_per_sample = layout.bit_depth / 8;
  // The rows are laid out without padding, so both sizes must agree: 100 pixels of 4 channels at
  // 16 bits make 800 bytes.
  if (layout.row_bytes != std::size_t{layout.width} * layout.channels * bytes_per_sample)
    return unexpected(failed("PNG row layout unexpected"));

  PngImage image;
  image.width = layout.width;
  image.height = layout.height;
  image.channels = layout.channels;
  image.bit_depth = layout.bit_depth;
  image.pixels.resize(layout.row_bytes * layout.height);
  std::vector<png_bytep> rows(layout.height);
  // The row pointers lead into image.pixels, which must not be resized until the rows are read.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = image.pixels.data() + y * layout.row_bytes;
  if (!read_rows(reader.png, reader.end, rows.data())) return unexpected(failed(source.message));
  return image;
}

}  // namespace lumidrex
