// Runs the parts of the system that exist, end to end: a user container with its profile
// databases, the look state through its state file, the GPU library on the OpenCL device,
// and the LUT export of the identity look as .cube files; it also writes a full HD test still for
// lumidrex_still.
//
// Usage: lumidrex_demo [output folder]   (default: ./lumidrex-demo-output)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <vector>

#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/catalogue/film/ProfileStorage.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Time.h"
#include "lumidrex/core/User.h"
#include "lumidrex/film/StreamInputPlugin.h"
#include "lumidrex/gpu/CLutCubeOutput.h"
#include "lumidrex/gpu/CLutIdentity.h"
#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/FastBlur.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/state/ColorSpaceList.h"
#include "lumidrex/state/State.h"

namespace fs = std::filesystem;
using namespace lumidrex;

namespace {

int fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "lumidrex_demo: %s: %s\n", what, detail.c_str());
  log_error(true, " **** lumidrex_demo %s: %s", what, detail.c_str());
  return 1;
}

// A test pattern: colour ramps with a bright square, as RGBA floats.
std::vector<float> test_pattern(int width, int height) {
  std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      const bool square = x > width / 3 && x < width / 2 && y > height / 3 && y < 2 * height / 3;
      p[0] = square ? 1.0f : static_cast<float>(x) / (width - 1);
      p[1] = square ? 1.0f : static_cast<float>(y) / (height - 1);
      p[2] = square ? 1.0f : 0.25f;
      p[3] = 1.0f;
    }
  return pixels;
}

// A full HD still for the film pipeline (lumidrex_still): colour bars, a grey ramp and a colour
// gradient, checkers with fine lines, and bright squares near white on a dark ground.
std::vector<float> still_pattern(int width, int height) {
  std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
  const int band = height / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      const float u = static_cast<float>(x) / (width - 1);
      p[3] = 1.0f;
      if (y < band) {
        const int bar = x * 8 / width;  // white, yellow, cyan, green, magenta, red, blue, black
        p[0] = (bar == 0 || bar == 1 || bar == 4 || bar == 5) ? 0.9f : 0.05f;
        p[1] = bar <= 3 ? 0.9f : 0.05f;
        p[2] = (bar % 2 == 0 && bar < 7) ? 0.9f : 0.05f;
      } else if (y < 2 * band) {
        const bool grey = y < band + band / 2;
        p[0] = u;
        p[1] = grey ? u : static_cast<float>(y - band) / band;
        p[2] = grey ? u : 1.0f - u;
      } else if (y < 3 * band) {
        const bool check = ((x / 16) + (y / 16)) % 2 == 0;
        p[0] = p[1] = p[2] = x % 32 == 0 ? 1.0f : (check ? 0.8f : 0.1f);
      } else {
        const bool light = x % 80 < 20 && y % 80 < 20;
        p[0] = light ? 1.0f : 0.02f + 0.1f * u;
        p[1] = light ? 0.97f : p[0];
        p[2] = light ? 0.9f : p[0];
      }
    }
  return pixels;
}

bool write_png(const fs::path& path, const std::vector<float>& rgba, int width, int height) {
  cv::Mat image(height, width, CV_32FC4, const_cast<float*>(rgba.data()));
  cv::Mat bgra, out;
  cv::cvtColor(image, bgra, cv::COLOR_RGBA2BGRA);
  bgra.convertTo(out, CV_16UC4, 65535.0);
  return cv::imwrite(path.string(), out);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path output = argc > 1 ? fs::path(argv[1]) : fs::path("lumidrex-demo-output");
  if (auto e = make_directories(output.string())) return fail("output folder", e.message());
  std::printf("Lumidrex demo, %s\n", time_to_text(current_utc_time()).c_str());
  std::printf("log file: %s\n", log_path().c_str());

  // The user container, with its three profile databases.
  auto user = platform::open_user("lumidrex-demo", 0);
  if (!user) return fail("user container", user.error().message());
  const auto& container = (*user)->get_container_dir();
  std::printf("user container: %s\n", container.c_str());
  std::printf("profile storages: %s, %s, %s\n", (*user)->get_camera_storage()->get_database_path().c_str(),
              (*user)->get_film_storage()->get_database_path().c_str(),
              (*user)->get_print_storage()->get_database_path().c_str());
  std::printf("film profiles in the database: %zu\n", (*user)->get_film_storage()->get_profile_ids(-1).size());

  // Built OpenCL programs are kept in the container, as the plug-in does.
  if (auto e = set_container_opencl_cache_dir(container)) return fail("OpenCL cache folder", e.message());

  // The default look through its state file and back.
  const auto spaces = std::make_shared<processor::video::StreamInputPlugin>();
  State look;
  std::stringstream file;
  if (auto e = look.save_state(file, **user)) return fail("save_state", e.message());
  {
    std::ofstream out(output / "default_look.lxpreset", std::ios::binary);
    out << file.str();
  }
  State loaded;
  std::istringstream in(file.str());
  const auto loaded_result = loaded.load_state(in, **user, spaces);
  // With no film profiles installed yet the film reference cannot resolve (602); the rest is read.
  std::printf("state file: %zu bytes, read back: %s (input space \"%s\")\n", file.str().size(),
              loaded_result.message().c_str(), loaded.input.space.name.c_str());

  // The GPU library on the first OpenCL device.
  auto& devices = gpu_device_cache::instance();
  std::printf("OpenCL devices: %zu\n", devices.get_device_list().size());
  const void* queue = devices.get_default_command_queue();
  if (!queue) return fail("OpenCL", "no command queue");
  try {
    constexpr int kWidth = 320, kHeight = 180;
    const auto pattern = test_pattern(kWidth, kHeight);
    TextureDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.pixel_format = TextureDesc::PixelFormat::float32;
    const auto source = TextureHolder::Make(queue, desc, pattern.data());
    const auto blurred = TextureHolder::Make(queue, desc, nullptr);
    FastBlur blur(queue, source, blurred, 12.0f, true);
    blur.process();
    std::vector<float> result;
    if (auto e = blurred->get_bytes(result)) return fail("read back", e.message());
    write_png(output / "pattern.png", pattern, kWidth, kHeight);
    write_png(output / "pattern_blurred.png", result, kWidth, kHeight);
    std::printf("wrote %s and pattern_blurred.png\n", (output / "pattern.png").c_str());
    write_png(output / "still.png", still_pattern(1920, 1080), 1920, 1080);
    std::printf("wrote %s\n", (output / "still.png").c_str());

    // The identity look exported at the three LUT sizes.
    const CLutHaldIdentity identity(queue, 256, true);
    for (std::int32_t choice = 0; choice < 3; ++choice) {
      const CLutCubeOutput cube(queue, identity, choice, "Lumidrex identity",
                                "# Lumidrex demo " + date_to_text(current_utc_time()));
      const auto path = output / ("identity_" + std::to_string(cube.get_size()) + ".cube");
      std::ofstream out(path);
      out << cube;
      if (!out) return fail("write", path.string());
      std::printf("wrote %s\n", path.c_str());
    }
  } catch (const std::exception& e) {
    devices.return_command_queue(queue);
    return fail("GPU", e.what());
  }
  devices.return_command_queue(queue);
  log_info(" **** lumidrex_demo finished");
  return 0;
}
