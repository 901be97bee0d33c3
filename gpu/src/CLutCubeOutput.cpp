/*
 * Exports a lookup table as .cube text. Construction resamples the table into a 3D texture of 17,
 * 33 or 65 points per axis; streaming the object copies that texture into host memory with a
 * kernel, then writes the header and one line of red, green and blue per point. The number
 * formatter works in integers and the lines are gathered into large blocks, because a big cube has
 * hundreds of thousands of values.
 */
#include "lumidrex/gpu/CLutCubeOutput.h"

#include <charconv>
#include <cstring>
#include <stdexcept>

#include "lumidrex/core/Error.h"
#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/gpu/CLutTransform.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {

constexpr std::uint64_t kCubePoints[] = {17, 33, 65};
constexpr unsigned kGeneratorVersion = 1;
// Three values, each followed by one separator character.
constexpr std::size_t kDataLine = 3 * (kCubeValueChars + 1);
constexpr std::size_t kDataBlock = 1 << 16;

// A title is one header line: line breaks would start lines of their own.
std::string title_line_text(const std::string& title) {
  std::string out = title;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace

// Writes the value with six decimals and returns the position after the last character. No
// terminator is added, and out needs room for kCubeValueChars.
char* cube_value_text(char* out, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint32_t biased = (bits >> 23) & 0xff;
  // From 2^23 on, and for the infinities and NaN, the library's digits.
  if (biased >= 150)
    return std::to_chars(out, out + kCubeValueChars, static_cast<double>(value), std::chars_format::fixed, 6).ptr;
  // |value| = m / 2^shift, so value x 10^6 (under 2^44 x 2^-shift) rounds exactly in integers,
  // half to even as printf does.
  const std::uint64_t m = biased == 0 ? (bits & 0x7fffff) : ((bits & 0x7fffff) | 0x800000);
  // Values from 2^23 on have left already, so the shift is at least 1 and shift - 1 below is
  // valid. For 0.5, biased is 126, m is 2^23 and shift is 24, which gives q = 500000 and the text
  // 0.500000.
  const std::uint32_t shift = biased == 0 ? 149 : 150 - biased;
  std::uint64_t q = 0;
  // Shifting a 64-bit integer by 64 or more is undefined in C++. Such values are far below half a
  // millionth, so q stays 0.
  if (shift < 64) {
    const std::uint64_t scaled = m * 1000000u;
    q = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1), half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1))) ++q;
  }
  // The sign comes from the bit, so negative zero and tiny negatives print as -0.000000, like
  // printf.
  if (bits >> 31) *out++ = '-';
  out = std::to_chars(out, out + kCubeValueChars, static_cast<std::uint32_t>(q / 1000000u)).ptr;
  *out++ = '.';
  auto decimals = static_cast<std::uint32_t>(q % 1000000u);
  // Filled from the last digit backwards to keep leading zeros: 50 becomes 000050.
  for (int i = 5; i >= 0; --i, decimals /= 10) out[i] = static_cast<char>('0' + decimals % 10);
  return out + 6;
}

// Choices 0, 1 and 2 give 17, 33 and 65. Zero marks any other choice, and the constructor turns it
// into an exception.
std::uint64_t cube_lut_points(std::int32_t choice) {
  return choice >= 0 && choice < 3 ? kCubePoints[choice] : 0;
}

CLutCubeOutput::CLutCubeOutput(const void* command_queue, const CLut& lut, const std::int32_t& size_choice,
                               const std::string& title, const std::string& comments)
    : command_queue_(command_queue),
      title_(title_line_text(title)),
      comments_(comments),
      size_(cube_lut_points(size_choice)) {
  if (size_ == 0) throw std::invalid_argument(format_error("LUT size choice %d is not supported", size_choice));
  const StreamColorSpace color_space;
  lut_ = std::make_shared<CLutTransform>(command_queue_, lut, CLut::Type::lut_3d, size_, color_space, QVRT_None,
                                         default_wait_until_completed, std::string());
}

std::ostream& operator<<(std::ostream& stream, const CLutCubeOutput& output) {
  const std::uint64_t n = output.lut_->get_lut_size();
  // The copy comes before any output, so a failed readback throws without leaving half a file in
  // the stream.
  const CLut3DCopyFunction copy(output.command_queue_, output.lut_->get_texture(), n, true, std::string());

  stream << "# Lumidrex Core Generator v." << kGeneratorVersion << '\n';
  stream << '\n';
  stream << "TITLE \"" << output.title_ << "\"" << '\n';
  if (!output.comments_.empty()) {
    stream << '\n';
    stream << output.comments_ << '\n';
    stream << '\n';
  }
  stream << "# LUT SIZE " << n << "x" << n << "x" << n << ", " << copy.get_length() / n << ", " << copy.get_length()
         << '\n';
  stream << "LUT_3D_SIZE " << n << '\n';
  stream << '\n';
  stream << "# Data domain" << '\n';
  stream << "DOMAIN_MIN 0 0 0" << '\n';
  stream << "DOMAIN_MAX 1 1 1" << '\n';
  stream << '\n';
  stream << "# LUT data points begin" << '\n';
  stream.setf(std::ios::fixed, std::ios::floatfield);
  stream.precision(6);
  // Written in blocks: a stream insertion per value costs more than the rest of the export.
  std::string block;
  // The block is below kDataBlock before each append and grows by one line at most, so this
  // reservation is never exceeded.
  block.reserve(kDataBlock + kDataLine);
  copy.for_each([&](unsigned int, float red, float green, float blue) {
    char line[kDataLine];
    char* end = line;
    for (const float value : {red, green, blue}) {
      end = cube_value_text(end, value);
      *end++ = ' ';
    }
    // The space after the third value becomes the line break.
    end[-1] = '\n';
    block.append(line, end);
    if (block.size() >= kDataBlock) {
      stream.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  });
  // Writes the remainder that never reached a full block.
  stream.write(block.data(), static_cast<std::streamsize>(block.size()));
  stream << "#LUT data points end" << '\n';
  return stream;
}

// Does all GPU work during construction: it checks the texture's layout, copies it into a pooled
// buffer and reads that back into points_. Afterwards for_each needs only host memory.
CLut3DCopyFunction::CLut3DCopyFunction(const void* command_queue, const std::shared_ptr<TextureHolder>& texture,
                                       std::size_t size, bool wait_until_completed, const std::string& library_path)
    : Function(command_queue, "kernel_copy_3DLut", wait_until_completed, library_path), size_(size) {
  if (!texture) throw std::runtime_error(format_error("3D LUT has no texture"));
  length_ = texture->get_length();
  channels_ = texture->get_channels();
  // The kernel writes four floats per texel at (x + N*y + N^2*z) * channels.
  if (texture->get_pixel_format() != TextureDesc::PixelFormat::float32 || channels_ != 4 ||
      texture->get_type() != TextureDesc::Type::texture3d || texture->get_width() != size ||
      texture->get_height() != size || texture->get_depth() != size) {
    throw std::runtime_error(format_error("3D LUT of size %zu is not a float RGBA cube of that size", size));
  }
  if (length_ == 0) {
    points_.clear();
    return;
  }
  const auto buffer = TexturePool::shared().buffer(command_queue, length_);
  const std::uint32_t channels = static_cast<std::uint32_t>(channels_);
  execute([&](CommandEncoder& encoder) {
    encoder.set(texture, 0);
    encoder.set(buffer, 1);
    encoder.set(channels, 2);
    return CommandEncoder::Size{texture->get_width(), texture->get_height(), texture->get_depth()};
  });
  points_.resize(length_ / sizeof(float));
  if (const Error error = buffer->get_bytes(points_.data(), length_)) {
    points_.clear();
    throw std::runtime_error(format_error("3D LUT could not be read back: %s", error.message().c_str()));
  }
}

// Red varies fastest and blue slowest, the order .cube readers expect.
void CLut3DCopyFunction::for_each(const Callback& callback) const {
  const std::uint64_t n = size_;
  for (std::uint64_t b = 0; b < n; ++b)
    for (std::uint64_t g = 0; g < n; ++g)
      for (std::uint64_t r = 0; r < n; ++r) {
        // This indexes floats, not texels: with 17 points, r = 1, g = 2 and b = 0 give (1 + 34) x
        // 4 = 140. The fourth channel is skipped.
        const std::uint64_t i = (r + n * g + n * n * b) * channels_;
        callback(static_cast<unsigned int>(i), points_[i], points_[i + 1], points_[i + 2]);
      }
}

}  // namespace lumidrex
