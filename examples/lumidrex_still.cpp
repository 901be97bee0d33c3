// Renders a still picture through the film pipeline with a look from a state file.
//
// Usage: lumidrex_still <in.png> <state file | -> <out.png>
//
// "-" renders the default look. The picture is read as 8- or 16-bit (grey, RGB or RGBA), runs
// through processor::Film on the default OpenCL device, and is written as a 16-bit RGBA PNG.
// Profiles named by the state file are looked up in the user container "lumidrex-still".

#include <cstdio>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/User.h"
#include "lumidrex/film/RepositoryDefaults.h"
#include "lumidrex/film/StreamInputPlugin.h"
#include "lumidrex/film/processor/Film.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/state/PipelineSettings.h"
#include "lumidrex/state/State.h"

using namespace lumidrex;

namespace {

int fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "lumidrex_still: %s: %s\n", what, detail.c_str());
  log_error(true, " **** lumidrex_still %s: %s", what, detail.c_str());
  return 1;
}

// The picture as RGBA floats in 0..1, rows from the top; empty when it cannot be read.
cv::Mat read_picture(const std::string& path) {
  const cv::Mat image = cv::imread(path, cv::IMREAD_UNCHANGED);
  if (image.empty()) return {};
  double scale = 1.0;
  switch (image.depth()) {
    case CV_8U: scale = 1.0 / 255.0; break;
    case CV_16U: scale = 1.0 / 65535.0; break;
    case CV_32F: break;
    default: return {};
  }
  cv::Mat rgba;
  switch (image.channels()) {
    case 1: cv::cvtColor(image, rgba, cv::COLOR_GRAY2RGBA); break;
    case 3: cv::cvtColor(image, rgba, cv::COLOR_BGR2RGBA); break;
    case 4: cv::cvtColor(image, rgba, cv::COLOR_BGRA2RGBA); break;
    default: return {};
  }
  cv::Mat out;
  rgba.convertTo(out, CV_32FC4, scale);
  return out;
}

bool write_picture(const std::string& path, const std::vector<float>& rgba, int width, int height) {
  const cv::Mat image(height, width, CV_32FC4, const_cast<float*>(rgba.data()));
  cv::Mat bgra, out;
  cv::cvtColor(image, bgra, cv::COLOR_RGBA2BGRA);
  bgra.convertTo(out, CV_16UC4, 65535.0);  // saturates outside 0..1
  try {
    return cv::imwrite(path, out);
  } catch (const cv::Exception&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: lumidrex_still <in.png> <state file | -> <out.png>\n");
    return 2;
  }
  const std::string in_path = argv[1], state_path = argv[2], out_path = argv[3];

  // As CubeForge starts: every input space offered, the repositories as the records' defaults.
  set_camera_profiles_enabled(true);
  set_extended_input_spaces_enabled(true);
  install_repository_defaults();

  auto user = platform::open_user("lumidrex-still", 0);
  if (!user) return fail("user container", user.error().message());
  if (auto e = set_container_opencl_cache_dir((*user)->get_container_dir())) return fail("OpenCL cache folder", e.message());

  State state;
  if (state_path != "-") {
    std::ifstream in(state_path, std::ios::binary);
    if (!in) return fail("state file", "cannot open " + state_path);
    const auto spaces = std::make_shared<processor::video::StreamInputPlugin>();
    // A profile that is not installed is reported and the rest of the look is kept; a file that
    // cannot be read ends the program.
    if (const auto e = state.load_state(in, **user, spaces)) {
      if (e.value() != static_cast<int>(ErrorCode::not_found)) return fail("state file", e.message());
      std::fprintf(stderr, "state file: %s\n", e.message().c_str());
    }
  }

  const cv::Mat picture = read_picture(in_path);
  if (picture.empty()) return fail("picture", "cannot read " + in_path + " as an 8- or 16-bit picture");

  auto& devices = gpu_device_cache::instance();
  const void* queue = devices.get_default_command_queue();
  if (!queue) return fail("OpenCL", "no command queue");
  std::vector<float> result;
  try {
    TextureDesc desc;
    desc.width = static_cast<std::uint64_t>(picture.cols);
    desc.height = static_cast<std::uint64_t>(picture.rows);
    desc.pixel_format = TextureDesc::PixelFormat::float32;
    const auto source = TextureHolder::Make(queue, desc, picture.ptr<float>());
    const auto destination = TextureHolder::Make(queue, desc);
    const auto film = std::make_shared<processor::Film>(queue, state, nullptr, nullptr, nullptr, true);
    film->set_source(source);
    film->set_destination(destination);
    film->process();
    if (auto e = destination->get_bytes(result)) throw std::runtime_error(e.message());
  } catch (const std::exception& e) {
    devices.return_command_queue(queue);
    return fail("film pipeline", e.what());
  }
  devices.return_command_queue(queue);

  if (!write_picture(out_path, result, picture.cols, picture.rows)) return fail("write", out_path);
  std::printf("wrote %s (%dx%d)\n", out_path.c_str(), picture.cols, picture.rows);
  return 0;
}
