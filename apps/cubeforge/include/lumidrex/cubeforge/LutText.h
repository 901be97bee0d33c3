#pragma once
// The texts of an exported LUT: the proposed file name, the title and the comment lines.
// Captions come from the profile server, so each is cleaned for the place it goes to.

#include <ctime>
#include <string>
#include <string_view>

namespace lumidrex::cubeforge {

// What a LUT names: the input (camera caption or colour-space name), film and print media.
struct LutCaptions {
  std::string source_name;
  std::string film_caption;
  std::string print_caption = "-";  // "-" when the look's print medium is not in the database
};

// A caption inside a file name: "/", "\" and control characters (NUL included) become "_".
std::string file_name_part(std::string_view caption);
// A caption inside the title or a comment line: control characters (CR and LF included)
// become blanks and double quotes become single quotes.
std::string cube_text_part(std::string_view caption);

// "Lumidrex-<source>-<film>-<points>.cube" with every blank as "_".
std::string default_lut_file_name(const LutCaptions& captions, int points);
// "<source>, <film>: x<points>".
std::string lut_title(const LutCaptions& captions, int points);

// Comment lines of the file (no line end after the last), at most kLutCommentLimit bytes.
inline constexpr std::size_t kLutCommentLimit = 1023;
std::string lut_comment(const LutCaptions& captions, std::string_view container_id, bool input_transform,
                        std::time_t now);

}  // namespace lumidrex::cubeforge
