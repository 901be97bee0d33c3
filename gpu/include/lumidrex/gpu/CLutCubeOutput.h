#pragma once
// The .cube writer: any LUT turned into a 3D LUT of 17, 33 or 65 points and written as text.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lumidrex/gpu/CLut.h"
#include "lumidrex/gpu/Function.h"

namespace lumidrex {

class CLutTransform;

// Points per axis of an export size choice (0: 17, 1: 33, 2: 65); 0 for any other choice.
std::uint64_t cube_lut_points(std::int32_t choice);

// A value of a data line: the text of printf's "%.6f" (at most kCubeValueChars characters:
// sign, the 39 digits of FLT_MAX, point and six decimals) written at out; returns its end.
inline constexpr std::size_t kCubeValueChars = 47;
char* cube_value_text(char* out, float value);

class CLutCubeOutput {
 public:
  // Builds the 3D LUT at once. Throws std::invalid_argument for a choice outside 0..2, and
  // the conversion's exceptions. CR and LF in the title become spaces (they would start
  // header lines); comments are written as given.
  CLutCubeOutput(const void* command_queue, const CLut& lut, const std::int32_t& size_choice,
                 const std::string& title, const std::string& comments);

  std::uint64_t get_size() const { return size_; }
  const std::string& get_title() const { return title_; }
  const std::string& get_comments() const { return comments_; }
  const std::shared_ptr<CLutTransform>& get_lut() const { return lut_; }

  // Writes the whole file; copies the LUT back from the GPU first, so a failed copy throws
  // before any line is written. Leaves the stream in fixed notation with precision 6.
  friend std::ostream& operator<<(std::ostream& stream, const CLutCubeOutput& output);

 private:
  const void* command_queue_ = nullptr;
  std::shared_ptr<CLutTransform> lut_;
  std::string title_;
  std::string comments_;
  std::uint64_t size_ = 0;
};

std::ostream& operator<<(std::ostream& stream, const CLutCubeOutput& output);

// Brings the texels of an N x N x N float RGBA texture back to the host in file order.
class CLut3DCopyFunction : public Function {
 public:
  using Callback = std::function<void(unsigned int index, float red, float green, float blue)>;

  // Runs the copy at construction. Throws std::runtime_error when the texture is not an
  // N x N x N 32-bit float RGBA texture or the read-back fails.
  CLut3DCopyFunction(const void* command_queue, const std::shared_ptr<TextureHolder>& texture, std::size_t size,
                     bool wait_until_completed, const std::string& library_path = {});

  std::uint64_t get_lut_size() const { return size_; }
  // width x height x depth x channels x bytes per channel of the texture.
  std::uint64_t get_length() const { return length_; }
  std::uint64_t get_channels() const { return channels_; }
  const std::vector<float>& get_points() const { return points_; }

  // Once per entry, blue outermost, red innermost; index = entry number x channels.
  void for_each(const Callback& callback) const;

 private:
  std::uint64_t size_ = 0;
  std::uint64_t length_ = 0;
  std::uint64_t channels_ = 0;
  std::vector<float> points_;
};

}  // namespace lumidrex
