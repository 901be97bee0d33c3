#include "lumidrex/cubeforge/LutText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumidrex::cubeforge {
namespace {

using namespace std::string_literals;

TEST(LutText, DefaultFileNames) {
  struct Case {
    LutCaptions captions;
    int points;
    const char* name;
  };
  const std::vector<Case> cases = {
      {{"Rec.709", "Color Negative 200", "-"}, 33, "Lumidrex-Rec.709-Color_Negative_200-33.cube"},
      {{"Cam A Log", "Print Film 2", "Print"}, 17, "Lumidrex-Cam_A_Log-Print_Film_2-17.cube"},
      {{"Rec.709", "F", "-"}, 65, "Lumidrex-Rec.709-F-65.cube"},
      // Only blanks become underscores; other characters stay.
      {{"ACEScct (AP1)", "Fuji-ish  2", "-"}, 33, "Lumidrex-ACEScct_(AP1)-Fuji-ish__2-33.cube"},
      // Path characters of a caption cannot lead out of the chosen folder.
      {{"DVR WG/Rec709", "../../etc/passwd", "-"}, 17, "Lumidrex-DVR_WG_Rec709-.._.._etc_passwd-17.cube"},
      {{"a\\b", "x\0y\nz"s, "-"}, 17, "Lumidrex-a_b-x_y_z-17.cube"},
  };
  for (const auto& c : cases) EXPECT_EQ(default_lut_file_name(c.captions, c.points), c.name);
}

TEST(LutText, TitleAndCommentLines) {
  const LutCaptions captions{"Rec.709", "Print Film 2", "-"};
  EXPECT_EQ(lut_title(captions, 33), "Rec.709, Print Film 2: x33");
  // 2024-03-05 12:00:00 UTC.
  EXPECT_EQ(lut_comment(captions, "com.lumidrex.film_zenn.v7", true, 1709640000),
            "#\n"
            "# Lut generated: 2024-03-05\n"
            "# Bundle ID: com.lumidrex.film_zenn.v7\n"
            "# Input: Rec.709\n"
            "# Film Profile: Print Film 2\n"
            "# Print Media Profile: -\n"
            "# Rec.709 input transform: enabled\n"
            "#");
  const std::string off = lut_comment(captions, "c", false, 0);
  EXPECT_NE(off.find("\n# Rec.709 input transform: disabled\n"), std::string::npos);
  EXPECT_NE(off.find("# Lut generated: 1970-01-01\n"), std::string::npos);
}

TEST(LutText, CaptionsCannotBreakTheTitleOrAddLines) {
  const LutCaptions captions{"In\"put\r\nLUT_3D_SIZE 2", "Film\nTITLE \"x\"", "Pr\0int"s};
  const std::string title = lut_title(captions, 17);
  EXPECT_EQ(title, "In'put  LUT_3D_SIZE 2, Film TITLE 'x': x17");
  const std::string comment = lut_comment(captions, "id", true, 0);
  EXPECT_EQ(comment.find('"'), std::string::npos);
  EXPECT_EQ(comment.find('\r'), std::string::npos);
  EXPECT_EQ(comment.find('\0'), std::string::npos);
  // Still the eight comment lines, each starting with "#".
  std::size_t lines = 1;
  for (std::size_t at = comment.find('\n'); at != std::string::npos; at = comment.find('\n', at + 1)) {
    ++lines;
    EXPECT_EQ(comment[at + 1], '#');
  }
  EXPECT_EQ(lines, 8u);
  EXPECT_NE(comment.find("# Print Media Profile: Pr int\n"), std::string::npos);
}

TEST(LutText, LongCommentIsCutAtTheLimitOnACharacterBoundary) {
  // "é" is two bytes; 55 bytes come before the input caption. Without padding the limit falls
  // between two characters, with one byte of padding in the middle of one, which is dropped.
  for (const std::size_t pad : {0u, 1u}) {
    LutCaptions captions{std::string(pad, 'a'), "F", "-"};
    for (int i = 0; i < 600; ++i) captions.source_name += "é";
    const std::string comment = lut_comment(captions, "id", true, 0);
    EXPECT_EQ(comment.size(), kLutCommentLimit - pad);
    EXPECT_EQ(static_cast<unsigned char>(comment.back()), 0xa9);  // the second byte of "é"
  }
}

}  // namespace
}  // namespace lumidrex::cubeforge
