// The export's identity rendered at the resampling's lattice alone against the whole identity:
// the same .cube text, value for value, for a table of looks and every size; looks whose
// pipeline is not per-pixel render the whole identity.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <vector>

#include "ExportFixture.h"
#include "lumidrex/cubeforge/LookExport.h"
#include "lumidrex/film/StreamInputPlugin.h"
#include "lumidrex/gpu/CLut.h"
#include "lumidrex/gpu/CLutCubeOutput.h"
#include "lumidrex/gpu/CLutTransform.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/gpu/opencl/OpenCL.h"
#include "lumidrex/state/State.h"

namespace lumidrex::cubeforge {
namespace {

namespace fs = std::filesystem;

struct Look {
  const char* name;
  std::function<void(State&)> set;
  bool per_pixel;  // the lattice is rendered, not the whole identity
};

// Every per-pixel tool of the chain off its neutral settings, profiles from the fixtures.
void every_per_pixel_tool(State& s, const fs::path& profiles) {
  const auto stock = [&](states::FilmProfile& p) {
    p.profile.storage_dir_path = profiles.string();
    p.profile.local_path = "LUTs/film/exposures.mlut";
    p.profile.cache_dir_path = (profiles / "LUTs/film/cache").string();
  };
  s.input.developer.enabled = true;
  s.input.space.type = QVRT_Camera;
  s.input.developer.contrast.value = 40.0f;
  s.input.developer.color_boost.value = -30.0f;
  s.input.camera.exposure.compensation = 0.5f;
  s.input.camera.profile.storage_dir_path = (profiles / "LUTs/camera").string();
  s.input.camera.profile.local_path = "/camera.clut";
  s.input.camera.profile.cache_dir_path = (profiles / "LUTs/camera/cache").string();
  s.input.wb.temperature.value = 40.0f;
  s.input.wb.tint.value = -20.0f;
  s.film_compression.enabled = true;
  s.film_compression.impact.value = 60.0f;
  s.film.enabled = true;
  stock(s.film);
  s.film.iso_index = -0.5f;
  s.film.compression_enabled = s.film.compensate_paper = true;
  auto& print = s.print_options;
  print.enabled = print.cineon_print_space = true;
  print.exposure = 0.5f;
  stock(print.print_media);
  print.print_media.profile.is_exist = true;
  print.print_media.iso_index = 0.5f;
  print.color_head.enabled = print.toning.enabled = true;
  print.color_head.yellow.value = 20.0f;
  print.toning.midtones.value = 30.0f;
  s.expand.enabled = true;
  s.expand.blacks.value = 10.0f;
  s.expand.whites.value = 90.0f;
  s.output.opacity.value = 60.0f;
}

class LatticeRenderTest : public test::ExportTest {
 protected:
  void SetUp() override {
    test::ExportTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(dir / "LUTs/film/cache");
    fs::create_directories(dir / "LUTs/camera/cache");
    const std::string fixtures = PROFILE_FIXTURES_DIR;
    fs::copy_file(fixtures + "/film_exposures.mlut", dir / "LUTs/film/exposures.mlut");
    fs::copy_file(fixtures + "/camera_full.clut", dir / "LUTs/camera/camera.clut");
    queue = gpu_device_cache::instance().get_default_command_queue();
    ASSERT_NE(queue, nullptr);
  }
  void TearDown() override {
    if (queue) {
      // The test's launches end with it (a launch still compiling at exit aborts the driver).
      EXPECT_EQ(clFinish(static_cast<cl_command_queue>(const_cast<void*>(queue))), CL_SUCCESS);
      gpu_device_cache::instance().return_command_queue(queue);
    }
    test::ExportTest::TearDown();
  }

  // The pool's cube of every level filled with NaN and handed back: an entry that the lattice
  // render leaves out but the resampling reads shows as nan in the text. The filled texture.
  const TextureHolder* poison_cube() const {
    TextureDesc desc;
    desc.width = desc.height = desc.depth = kLutIdentityLevels;
    desc.type = TextureDesc::Type::texture3d;
    desc.pixel_format = TextureDesc::PixelFormat::float32;
    const auto cube = TexturePool::shared().texture(queue, desc);
    auto* q = static_cast<cl_command_queue>(const_cast<void*>(queue));
    auto* image = static_cast<cl_mem>(cube->get_memory());
    const std::size_t origin[3] = {0, 0, 0}, region[3] = {desc.width, desc.height, desc.depth};
    std::size_t row = 0, slice = 0;
    cl_int status = CL_SUCCESS;
    auto* data = static_cast<unsigned char*>(clEnqueueMapImage(
        q, image, CL_TRUE, CL_MAP_WRITE_INVALIDATE_REGION, origin, region, &row, &slice, 0, nullptr, nullptr, &status));
    EXPECT_EQ(status, CL_SUCCESS);
    if (data) {
      for (std::size_t z = 0; z < desc.depth; ++z)
        for (std::size_t y = 0; y < desc.height; ++y) {
          auto* texels = reinterpret_cast<float*>(data + z * slice + y * row);
          std::fill_n(texels, 4 * desc.width, std::numeric_limits<float>::quiet_NaN());
        }
      clEnqueueUnmapMemObject(q, image, data, 0, nullptr, nullptr);
      clFinish(q);
    }
    return cube.get();
  }

  // The LUT resampled to the size choice: its .cube text and its values.
  std::pair<std::string, std::vector<float>> resampled(const CLut& lut, int choice) const {
    const CLutCubeOutput output(queue, lut, choice, "Rec.709, Film: x", "# lattice");
    std::ostringstream text;
    text << output;
    std::vector<float> values;
    EXPECT_FALSE(output.get_lut()->get_texture()->get_bytes(values));
    return {text.str(), values};
  }

  const void* queue = nullptr;
};

// Same bits, NaN included.
bool same_values(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST_F(LatticeRenderTest, LatticeGivesTheWholeIdentitysLutForEachLookAndSize) {
  const processor::video::StreamInputPlugin spaces;
  const std::ptrdiff_t aces = spaces.index_of_id("aces_cct_ap1");
  ASSERT_GE(aces, 0);
  const fs::path profiles = dir;
  const std::vector<Look> looks = {
      {"default", [](State&) {}, true},
      {"ACEScct input", [&](State& s) { s.input.space = spaces.spaces()[static_cast<std::size_t>(aces)]; }, true},
      {"every per-pixel tool", [&](State& s) { every_per_pixel_tool(s, profiles); }, true},
      {"switched off", [](State& s) { s.enabled = false; }, true},
      // Tools that depend on a pixel's place or neighbours, or that the fused pass does not run.
      {"vignette chosen", [](State& s) { s.export_options.enabled.vignette = true; }, false},
      {"CA reduction", [](State& s) { s.input.ca_reduction.enabled = true; }, false},
      {"clipping colours", [](State& s) { s.output.clipping_colors.enabled = true; }, false},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    State state;
    look.set(state);
    if (state.enabled) apply_export_options(state);
    const auto whole = render_look_lut(queue, state, kLutIdentityLevels, 0);
    ASSERT_EQ(whole->get_lut_type(), CLut::Type::hald);
    // The whole path does not depend on the size; the others need one size to show their path.
    for (const int choice : look.per_pixel ? std::vector<int>{0, 1, 2} : std::vector<int>{2}) {
      const std::uint32_t points = static_cast<std::uint32_t>(cube_lut_points(choice));
      SCOPED_TRACE(points);
      const auto [want_text, want] = resampled(*whole, choice);
      const TextureHolder* poisoned = poison_cube();
      const auto lattice = render_look_lut(queue, state, kLutIdentityLevels, points);
      EXPECT_EQ(lattice->get_lut_type(), look.per_pixel ? CLut::Type::lut_3d : CLut::Type::hald);
      if (look.per_pixel) {
        EXPECT_EQ(lattice->get_texture().get(), poisoned) << "the NaN cube was not used";
      }
      const auto [text, got] = resampled(*lattice, choice);
      EXPECT_TRUE(text == want_text) << "the .cube texts differ";
      EXPECT_TRUE(same_values(got, want));
      EXPECT_EQ(text.find("nan"), std::string::npos);
    }
  }
}

std::string without_date(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t date = text.find("# Lut generated: ");
  if (date != std::string::npos) text.erase(date, text.find('\n', date) - date);
  return text;
}

// The files that export_lut_file writes, byte for byte but the date, at every size.
TEST_F(LatticeRenderTest, ExportWritesTheWholeIdentitysFiles) {
  for (const int choice : {0, 1, 2}) {
    SCOPED_TRACE(choice);
    State look;
    look.export_options.options.resolution = choice;
    LutFile file;
    file.captions = {"Rec.709", "Film", "-"};
    file.container_id = "com.example.export";
    file.path = dir / "lattice.cube";
    ASSERT_TRUE(export_lut_file(file, look));
    file.whole_identity = true;
    file.path = dir / "whole.cube";
    ASSERT_TRUE(export_lut_file(file, look));
    const std::string lattice = without_date(dir / "lattice.cube"), whole = without_date(dir / "whole.cube");
    EXPECT_GT(whole.size(), 100000u);
    EXPECT_TRUE(lattice == whole) << "the files differ";
  }
}

}  // namespace
}  // namespace lumidrex::cubeforge
