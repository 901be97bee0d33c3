#pragma once
// PNG files of every colour type, bit depth, transparency and interlacing, written with
// libpng, for the decoder's tests (OpenCV's decoder is their reference).

#include <cstdint>
#include <string>
#include <vector>

namespace lumidrex::test {

struct PngCase {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// Odd sizes, random samples (palette indices over a full palette), fixed seeds.
std::vector<PngCase> png_cases();

// Files that no decoder takes: not a PNG, empty, cut short, damaged data, too large.
std::vector<PngCase> broken_png_cases();

}  // namespace lumidrex::test
