/*
 * Builds PNG files in memory with libpng. A Spec describes one file, write_png fills it with
 * random samples from a seeded generator and returns the encoded bytes, and png_cases does this
 * for the whole table. broken_png_cases writes one good file and then cuts it or patches bytes at
 * fixed chunk offsets. The generator's sequence is set by the C++ standard, so the samples are the
 * same in every run.
 */
#include "PngCases.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <random>
#include <stdexcept>

namespace lumidrex::test {
namespace {

// The table below fills this by position, so reordering the fields would silently change what its
// bare true values mean. The width of 13 leaves the last byte of a 1-bit row partly used.
// write_png needs at least two rows at 8 bits and more, and three for transparency without a
// palette.
struct Spec {
  std::string name;
  int colour_type, bit_depth;
  bool transparency = false, interlaced = false, gamma = false;
  std::uint32_t width = 13, height = 7;

  // Samples stored per pixel. A palette image counts as 1, since its pixels hold an index and not
  // a colour.
  int channels() const {
    return colour_type == PNG_COLOR_TYPE_RGB         ? 3
           : colour_type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
           : colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                      : 1;
  }
};

// libpng hands over the file in many pieces, so each is added at the end. The io pointer is the
// vector given to png_set_write_fn.
void append(png_structp png, png_bytep data, std::size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::vector<std::uint8_t> write_png(const Spec& spec, unsigned seed) {
  std::mt19937 rng(seed);
  // Bits rounded up to whole bytes: 13 grey pixels of 1 bit take (13 + 7) / 8 = 2 bytes, 13 RGB
  // pixels of 16 bits take 78.
  const std::size_t row_bytes = (std::size_t{spec.width} * spec.channels() * spec.bit_depth + 7) / 8;
  std::vector<std::vector<std::uint8_t>> rows(spec.height, std::vector<std::uint8_t>(row_bytes));
  for (auto& row : rows)
    for (auto& byte : row) byte = static_cast<std::uint8_t>(rng());
  // A few opaque and transparent samples at the row starts, for the alpha limits.
  if (spec.bit_depth >= 8) {
    std::fill(rows[0].begin(), rows[0].begin() + static_cast<long>(spec.bit_depth / 8 * spec.channels()), 0xff);
    std::fill(rows[1].begin(), rows[1].begin() + static_cast<long>(spec.bit_depth / 8 * spec.channels()), 0x00);
  }

  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given above, libpng reports a failure by jumping back here, where it
  // becomes an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG writing failed: " + spec.name);
  }
  png_set_write_fn(png, &out, append, nullptr);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.colour_type,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // A palette image gets 2^depth entries, so every random index is valid. The other types get a
  // single entry that is not written.
  std::vector<png_color> palette(std::size_t{1} << (spec.colour_type == PNG_COLOR_TYPE_PALETTE ? spec.bit_depth : 0));
  for (auto& entry : palette) entry = {static_cast<png_byte>(rng()), static_cast<png_byte>(rng()), static_cast<png_byte>(rng())};
  if (spec.colour_type == PNG_COLOR_TYPE_PALETTE)
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  std::vector<png_byte> alphas;
  png_color_16 transparent{};
  if (spec.transparency) {
    // 16 entries get (16 + 1) / 2 = 8 alphas.
    if (spec.colour_type == PNG_COLOR_TYPE_PALETTE) {
      // Fewer alphas than entries: the rest stay opaque.
      alphas.resize((palette.size() + 1) / 2);
      for (auto& a : alphas) a = static_cast<png_byte>(rng());
      png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    } else {
      // The colour of the first pixel of the third row, so that some pixels match it.
      const std::uint16_t mask = static_cast<std::uint16_t>((1u << spec.bit_depth) - 1);
      // Reads channel c of the row's first pixel as PNG stores it: 16-bit samples have the high
      // byte first, and below 8 bits the first pixel sits in the high bits. At 4 bits a byte of
      // 0xA7 gives 10.
      const auto sample = [&](int c) -> std::uint16_t {
        const auto& row = rows[2];
        if (spec.bit_depth == 16) return static_cast<std::uint16_t>(row[2 * c] << 8 | row[2 * c + 1]);
        if (spec.bit_depth == 8) return row[c];
        return static_cast<std::uint16_t>(row[0] >> (8 - spec.bit_depth) & mask);
      };
      transparent.gray = sample(0);
      if (spec.channels() == 3) transparent.red = sample(0), transparent.green = sample(1), transparent.blue = sample(2);
      // Copies the first pixel over columns 1, 4, 7 and 10 of a 13-wide row. Smaller depths are
      // left out because their pixels do not start on byte boundaries.
      for (std::uint32_t x = 1; x < spec.width && spec.bit_depth >= 8; x += 3)
        std::copy_n(rows[2].begin(), spec.bit_depth / 8 * spec.channels(),
                    rows[2].begin() + static_cast<long>(x * spec.bit_depth / 8 * spec.channels()));
      png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
  }
  if (spec.gamma) png_set_gAMA(png, info, 1.0 / 2.2);
  // Writes the chunks that precede the image data, so palette, transparency and gamma must be set
  // before it.
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // Takes the whole image at once and runs all the passes of an interlaced file itself.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

const std::vector<Spec>& specs() {
  static const std::vector<Spec> all = {
      {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1},
      {"grey 2-bit", PNG_COLOR_TYPE_GRAY, 2},
      {"grey 4-bit", PNG_COLOR_TYPE_GRAY, 4},
      {"grey 4-bit transparent", PNG_COLOR_TYPE_GRAY, 4, true},
      {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8},
      {"grey 8-bit transparent", PNG_COLOR_TYPE_GRAY, 8, true},
      {"grey 8-bit with gamma", PNG_COLOR_TYPE_GRAY, 8, false, false, true},
      {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16},
      {"grey 16-bit transparent, interlaced", PNG_COLOR_TYPE_GRAY, 16, true, true},
      {"grey 16-bit with gamma", PNG_COLOR_TYPE_GRAY, 16, false, false, true},
      {"grey and alpha 8-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"grey and alpha 16-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8},
      {"RGB 8-bit interlaced", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"RGB 8-bit transparent", PNG_COLOR_TYPE_RGB, 8, true},
      {"RGB 8-bit with gamma", PNG_COLOR_TYPE_RGB, 8, false, false, true},
      {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16},
      {"RGB 16-bit transparent", PNG_COLOR_TYPE_RGB, 16, true},
      {"RGBA 8-bit", PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"RGBA 8-bit, one column", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, false, 1, 2},
      {"RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {"RGBA 16-bit interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, true},
      {"palette 1-bit", PNG_COLOR_TYPE_PALETTE, 1},
      {"palette 2-bit", PNG_COLOR_TYPE_PALETTE, 2},
      {"palette 4-bit transparent", PNG_COLOR_TYPE_PALETTE, 4, true},
      {"palette 8-bit", PNG_COLOR_TYPE_PALETTE, 8},
      {"palette 8-bit transparent, interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
  };
  return all;
}

}  // namespace

std::vector<PngCase> png_cases() {
  std::vector<PngCase> cases;
  unsigned seed = 11;
  // The file at position i is written with seed 11 + i, so a spec inserted in the table changes
  // the samples of all files after it.
  for (const Spec& spec : specs()) cases.push_back({spec.name, write_png(spec, seed++)});
  return cases;
}

std::vector<PngCase> broken_png_cases() {
  // Random 64 x 64 pixels hardly compress, so both the halfway cut and the damaged byte below fall
  // inside the image data.
  const std::vector<std::uint8_t> good = write_png({"RGB", PNG_COLOR_TYPE_RGB, 8, false, false, false, 64, 64}, 3);
  std::vector<PngCase> cases = {{"not a PNG", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"empty", {}}};
  // IHDR starts at byte 8 (its data at 16, its CRC at 29); IDAT follows at 33.
  cases.push_back({"cut inside the image data", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}});
  // IEND has no data: 4 bytes each for length, type and CRC make 12.
  cases.push_back({"without IEND", {good.begin(), good.end() - 12}});
  auto damaged = good;
  // 8 skips the chunk's length and type, and 20 goes on into its data.
  damaged[33 + 8 + 20] ^= 0x55;  // a byte of the compressed data: the chunk's CRC fails
  cases.push_back({"damaged image data", damaged});
  // The header claims 40000 x 30000 pixels (more than 2^30), with a matching CRC.
  auto large = good;
  const std::uint32_t sizes[2] = {40000, 30000};
  // Big-endian, width in bytes 16 to 19 and height in 20 to 23: 40000 is written as 00 00 9C 40.
  for (int i = 0; i < 8; ++i) large[16 + i] = static_cast<std::uint8_t>(sizes[i / 4] >> (24 - 8 * (i % 4)));
  // A chunk's CRC covers its type and data but not its length, here 4 + 13 = 17 bytes from byte
  // 12. Without a new CRC the file would be refused for that and not for its size.
  const std::uint32_t crc = static_cast<std::uint32_t>(::crc32(0, large.data() + 12, 17));
  for (int i = 0; i < 4; ++i) large[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  cases.push_back({"2^30 pixels and more", large});
  return cases;
}

}  // namespace lumidrex::test
