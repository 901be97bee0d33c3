// The PNG decoder against OpenCV's imdecode, over files of every kind and broken ones.
#include "PngCases.h"
#include "lumidrex/testing/PngReference.h"

namespace lumidrex {
namespace {

TEST(PngImage, EveryKindOfPngDecodesAsOpenCVDecodesIt) {
  for (const auto& png : test::png_cases()) test::expect_decodes_as_opencv(png.bytes, png.name);
}

TEST(PngImage, BrokenFilesFailWithLibpngsText) {
  for (const auto& png : test::broken_png_cases()) {
    EXPECT_TRUE(test::opencv_rgb(png.bytes).empty()) << png.name;
    const auto got = decode_png(png.bytes);
    ASSERT_FALSE(got) << png.name;
    EXPECT_EQ(got.error().value(), 400) << png.name;
    EXPECT_FALSE(got.error().stored_message().empty()) << png.name;
  }
}

}  // namespace
}  // namespace lumidrex
