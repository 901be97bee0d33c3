/*
 * Builds the texts that name and describe an exported LUT. Captions pass through one of two
 * filters, one for file names and one for text inside the .cube file, before they are joined with
 * fixed wording. The comment is then cut to its byte limit as a whole.
 */
#include "lumidrex/cubeforge/LutText.h"

#include "lumidrex/core/Time.h"

namespace lumidrex::cubeforge {
namespace {

bool is_control(char c) {
  // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as below 0x20; the
  // cast keeps accented captions intact.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

// Cuts text to at most limit bytes without leaving half a UTF-8 sequence at the end.
void cut_utf8(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  std::size_t end = limit;
  // Step back over continuation bytes to the lead byte of the last sequence.
  std::size_t lead = end;
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xc0) == 0x80) --lead;
  // With limit 1023, a three-byte character starting at byte 1021 would end at 1024, so the cut
  // moves back to 1021; one starting at 1020 ends exactly at 1023 and stays.
  if (lead > 0) {
    const auto first = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t length = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 1;
    if (lead - 1 + length > end) end = lead - 1;
  }
  text.resize(end);
}

}  // namespace

std::string file_name_part(std::string_view caption) {
  std::string out(caption);
  for (char& c : out)
    if (c == '/' || c == '\\' || is_control(c)) c = '_';
  return out;
}

std::string cube_text_part(std::string_view caption) {
  std::string out(caption);
  for (char& c : out) {
    if (is_control(c)) c = ' ';
    if (c == '"') c = '\'';
  }
  return out;
}

std::string default_lut_file_name(const LutCaptions& captions, int points) {
  std::string name = "Lumidrex-" + file_name_part(captions.source_name) + "-" + file_name_part(captions.film_caption) +
                     "-" + std::to_string(points) + ".cube";
  // Runs over the joined name, since file_name_part leaves blanks alone: source "A/B" and film
  // "Film 5" at 33 points give "Lumidrex-A_B-Film_5-33.cube".
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

std::string lut_title(const LutCaptions& captions, int points) {
  return cube_text_part(captions.source_name) + ", " + cube_text_part(captions.film_caption) + ": x" +
         std::to_string(points);
}

std::string lut_comment(const LutCaptions& captions, std::string_view container_id, bool input_transform,
                        std::time_t now) {
  std::string text = "#\n";
  text += "# Lut generated: " + date_to_text(now) + "\n";
  text += "# Bundle ID: " + cube_text_part(container_id) + "\n";
  text += "# Input: " + cube_text_part(captions.source_name) + "\n";
  text += "# Film Profile: " + cube_text_part(captions.film_caption) + "\n";
  text += "# Print Media Profile: " + cube_text_part(captions.print_caption) + "\n";
  text += std::string("# Rec.709 input transform: ") + (input_transform ? "enabled" : "disabled") + "\n";
  text += "#";
  cut_utf8(text, kLutCommentLimit);
  return text;
}

}  // namespace lumidrex::cubeforge
