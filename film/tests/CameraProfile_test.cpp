/*
 * Checks the kernel that applies a camera's 3D LUT to a frame, both against a Python reference and
 * against exact expectations. Each test builds its settings with state_with(), which writes a
 * .clut file under a temporary folder, and hands them to a kernel that exposes the profile it
 * found. For the reference, the LUT is read back from the kernel's own texture, so both sides
 * interpolate the same texels. Loaded profiles sit in a shared cache that is emptied after each
 * test.
 */
#include "lumidrex/film/effects/CameraProfile.h"

#include <filesystem>

#include "FilmKernelFixture.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/film/CameraProfile.h"
#include "lumidrex/film/CameraProfileCache.h"
#include "lumidrex/gpu/CLutTransform.h"
#include "lumidrex/testing/ProfileFixtures.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

namespace fs = std::filesystem;
namespace fx = test::fixtures;
using test::Image;

class CameraProfileKernelTest : public test::FilmKernelTest {
 protected:
  void SetUp() override {
    FilmKernelTest::SetUp();
    dir = test::make_temp_dir("camera-kernel");
  }
  void TearDown() override {
    // The cache outlives the fixture, so its entries are dropped here; otherwise a later test
    // could meet profiles loaded from the folder that is deleted next.
    CameraProfileCache::instance().clear();
    fs::remove_all(dir);
    FilmKernelTest::TearDown();
  }

  // A State whose camera profile is a .clut of the variant in a storage folder of its own.
  State state_with(fx::LutVariant variant) {
    // Every call writes the same 7.clut, so a second call with another variant replaces the file
    // that an earlier State points to.
    const auto storage = dir / "LUTs" / "camera";
    fs::create_directories(storage);
    const auto packet = fx::lut_packet(platform::LutFileKind::camera, {{"nsid", "fixture"}},
                                       {fx::base64(fx::square_lut_png(4, variant))});
    EXPECT_FALSE(write_file_atomically(storage / "7.clut", packet));
    State state;
    state.input.space.type = QVRT_Camera;
    state.input.camera.profile.storage_dir_path = storage.string();
    state.input.camera.profile.local_path = "/7.clut";
    state.input.camera.profile.cache_dir_path = (storage / "cache").string();
    return state;
  }

  // The kernel's 3D LUT as an image of n x n^2 texels, for the reference.
  static Image lut_image(const CameraProfileKernel& kernel) {
    const auto& texture = kernel.get_profile()->get_transform()->get_texture();
    const int n = static_cast<int>(texture->get_width());
    // With n = 16 this is 16 x 256 texels of four floats, 65536 bytes, which is the size handed to
    // get_bytes.
    Image image(n, n * n);
    EXPECT_FALSE(texture->get_bytes(image.pixels.data(), image.pixels.size() * sizeof(float)));
    return image;
  }

  fs::path dir;
};

TEST_F(CameraProfileKernelTest, LookupMatchesATrilinearMirroredReference) {
  for (const auto variant : {fx::LutVariant::identity, fx::LutVariant::warm}) {
    CameraProfileKernel kernel(queue, state_with(variant), nullptr, nullptr, true);
    // Must hold before lut_image() runs, since that dereferences the profile.
    ASSERT_TRUE(kernel.get_profile());
    ASSERT_EQ(kernel.get_profile()->get_transform()->get_lut_size(), 16u);
    // Colours outside [0, 1] are mirrored, not clamped.
    const Image source = test::ramp_image(17, 11, -0.3f, 1.25f);
    const Image got = run(kernel, source);
    EXPECT_TRUE(images_near(got, test::reference("CameraProfile_reference.py", nlohmann::json::object(),
                                           {source, lut_image(kernel)}, 17, 11),
                            2e-5f));
    if (variant == fx::LutVariant::identity) {
      // The fixture's level l stands for l / 16, so between the outer texel centres its
      // identity reads every colour back half a level low.
      const Image inner = test::ramp_image(9, 9, 0.5f / 16, 1.0f - 0.5f / 16);
      // Texel l has its centre at (l + 0.5) / 16, so colour 0.5 lands at 0.5 * 16 - 0.5 = 7.5,
      // halfway between levels 7 and 8, and reads 7.5 / 16 = 0.46875, which is 0.5 - 1/32. Alpha
      // does not go through the LUT and keeps its value.
      Image want = inner;
      for (std::size_t i = 0; i < want.pixels.size(); ++i)
        if (i % 4 != 3) want.pixels[i] -= 1.0f / 32;
      EXPECT_TRUE(images_near(run(kernel, inner), want, 1e-4f));
    }
  }
}

TEST_F(CameraProfileKernelTest, WithoutAProfileTheFrameIsCopied) {
  const Image source = test::ramp_image(13, 7, -0.5f, 2.0f);
  State missing = state_with(fx::LutVariant::warm);
  missing.input.camera.profile.local_path = "/absent.clut";
  State empty;
  State outside = state_with(fx::LutVariant::warm);
  outside.input.camera.profile.local_path = "../../7.clut";  // leaves its storage folder
  for (const State* state : {&missing, &empty, &outside}) {
    CameraProfileKernel kernel(queue, *state, nullptr, nullptr, true);
    EXPECT_FALSE(kernel.get_profile());
    // Compared bit for bit, with values from -0.5 to 2, so any clamping or rounding on the copy
    // path would fail.
    EXPECT_EQ(run(kernel, source).pixels, source.pixels);
  }
}

TEST_F(CameraProfileKernelTest, EachStateTakesTheProfileOfItsSettings) {
  const State warm = state_with(fx::LutVariant::warm);
  CameraProfileKernel kernel(queue, warm, nullptr, nullptr, true);
  const auto first = kernel.get_profile();
  kernel.set_state(warm);
  EXPECT_EQ(kernel.get_profile(), first);  // the same cache entry
  State other_space = warm;
  // The LUT file stays the same and only the colour space changes, so the space has to count when
  // profiles are told apart.
  other_space.input.space.id = "rec_2020_g24";
  kernel.set_state(other_space);
  EXPECT_NE(kernel.get_profile(), first);
}

}  // namespace
}  // namespace lumidrex
