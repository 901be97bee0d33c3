/*
 * Runs lumidrex_still as a separate program on a small generated picture and judges it by its exit
 * code, its output file and the shared log. The fixture makes a fresh folder with in.png for each
 * test and keeps the same pixels in memory for comparison. Tests that need a look build a State
 * here, save it to a file and hand the program its path, so saving and loading are both exercised.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>

#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/state/State.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

namespace fs = std::filesystem;

class Still : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::make_temp_dir("still");
    // An 8-bit colour ramp with a white square.
    cv::Mat picture(36, 64, CV_8UC3);
    // The factors keep the ramps inside a byte: y * 7 ends at 245 and x * 4 at 252. The white
    // square covers columns 41 to 63 of the top 12 rows, which leaves the bottom left corner and
    // the centre on the ramp.
    for (int y = 0; y < picture.rows; ++y)
      for (int x = 0; x < picture.cols; ++x)
        picture.at<cv::Vec3b>(y, x) = (x > 40 && y < 12)
                                          ? cv::Vec3b(255, 255, 255)
                                          : cv::Vec3b(static_cast<uchar>(y * 7), static_cast<uchar>(x * 4), 128);
    ASSERT_TRUE(cv::imwrite((dir / "in.png").string(), picture));
    source = picture;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Returns the program's exit code, with "-" as the state for the default look. The captured text
  // is handed back only when a caller passes a string for it.
  int still(const std::string& state, const fs::path& out, std::string* output = nullptr) const {
    int code = -1;
    const auto text = test::run_capture({LUMIDREX_STILL, (dir / "in.png").string(), state, out.string()}, {}, &code);
    if (output) *output = text;
    return code;
  }
  // The 16-bit output as 8-bit BGR, for comparing with the source.
  static cv::Mat read8(const fs::path& path) {
    const cv::Mat image = cv::imread(path.string(), cv::IMREAD_UNCHANGED);
    EXPECT_EQ(image.depth(), CV_16U);
    EXPECT_EQ(image.channels(), 4);
    cv::Mat bgr, out;
    cv::cvtColor(image, bgr, cv::COLOR_BGRA2BGR);
    // 65535 / 257 is exactly 255, so full scale in 16 bits maps to full scale in 8.
    bgr.convertTo(out, CV_8UC3, 1.0 / 257.0);
    return out;
  }

  fs::path dir;
  cv::Mat source;
};

TEST_F(Still, TheDefaultLookAndALookFromAStateFileChangeThePicture) {
  std::string output;
  ASSERT_EQ(still("-", dir / "default.png", &output), 0) << output;
  const cv::Mat look = read8(dir / "default.png");
  ASSERT_EQ(look.size(), source.size());
  EXPECT_GT(cv::norm(look, source, cv::NORM_INF), 2.0) << "the default look changes the picture";

  // Nothing on but a strong vignette: the corners darken, the centre far less.
  auto user = platform::open_user("lumidrex-still", 0);
  ASSERT_TRUE(user) << user.error().message();
  State state;
  state.expand.enabled = state.print_options.enabled = state.film.enabled = state.grain_options.enabled = false;
  state.vignette_options.enabled = true;
  state.vignette_options.exposure.value = -2.0f;
  {
    // The inner block closes the file before the program is started, so all of it is written by
    // the time it is read.
    std::ofstream file(dir / "look.lxpreset");
    ASSERT_FALSE(state.save_state(file, **user));
  }
  ASSERT_EQ(still((dir / "look.lxpreset").string(), dir / "vignette.png", &output), 0) << output;
  const cv::Mat vignette = read8(dir / "vignette.png");
  // Drop in the sum of the three channels at one pixel, positive when the output is darker.
  const auto darkening = [&](int y, int x) {
    const auto out = vignette.at<cv::Vec3b>(y, x), in = source.at<cv::Vec3b>(y, x);
    return (in[0] + in[1] + in[2]) - (out[0] + out[1] + out[2]);
  };
  // The two points start almost equally bright, so their drops can be compared directly: the
  // corner sums to 245 + 0 + 128 = 373 and the centre to 126 + 128 + 128 = 382.
  EXPECT_GT(darkening(35, 0), 60);
  EXPECT_GT(darkening(35, 0), 2 * darkening(18, 32));
}

// A state file that fails part-way is refused whole: no render of the records read before the
// bad key, a message that names it, and a non-zero exit.
TEST_F(Still, AStateFileThatFailsPartWayEndsTheProgram) {
  auto user = platform::open_user("lumidrex-still", 0);
  ASSERT_TRUE(user) << user.error().message();
  State state;
  state.film.enabled = state.grain_options.enabled = false;
  // 0.375 is exact in binary, so it is saved as those digits and can be found in the text. The
  // checks below make sure that it occurs just once, so that the edit hits this key and no other.
  state.bloom_options.mask_view.level = 0.375f;
  std::ostringstream saved;
  ASSERT_FALSE(state.save_state(saved, **user));
  std::string text = saved.str();
  const auto level = text.find("0.375");
  ASSERT_NE(level, std::string::npos);
  ASSERT_EQ(text.find("0.375", level + 1), std::string::npos);
  text.replace(level, 5, "\"high\"");
  std::ofstream(dir / "bad.lxpreset") << text;

  // The log outlives a run and may already hold this same message, so its size is noted first and
  // only later lines count. If there is no log yet, the error code is set and the search starts at
  // the top.
  std::error_code no_log;
  const auto logged_before = fs::file_size(log_path(), no_log);
  EXPECT_EQ(still((dir / "bad.lxpreset").string(), dir / "out.png"), 1);
  EXPECT_FALSE(fs::exists(dir / "out.png"));
  // The program's line in the shared log, after what it held before.
  std::ifstream log(log_path());
  if (!no_log) log.seekg(static_cast<std::streamoff>(logged_before));
  const std::string reason =
      "lumidrex_still state file: Lumidrex error: The state file's \"state.bloom_options.mask_view.level\" must "
      "be a number";
  bool logged = false;
  for (std::string line; std::getline(log, line);) logged = logged || line.find(reason) != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(Still, FailuresAreReported) {
  EXPECT_EQ(still((dir / "missing.lxpreset").string(), dir / "out.png"), 1);
  std::ofstream(dir / "not-a-picture.png") << "text";
  int code = -1;
  // These runs bypass still() because they change the picture argument or leave arguments out. Too
  // few arguments give the usage code 2, while a failure during the work gives 1.
  test::run_capture({LUMIDREX_STILL, (dir / "not-a-picture.png").string(), "-", (dir / "out.png").string()}, {}, &code);
  EXPECT_EQ(code, 1);
  test::run_capture({LUMIDREX_STILL, (dir / "in.png").string()}, {}, &code);
  EXPECT_EQ(code, 2);
  EXPECT_FALSE(fs::exists(dir / "out.png"));
}

}  // namespace
}  // namespace lumidrex
