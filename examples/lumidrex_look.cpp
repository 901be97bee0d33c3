// The main job: renders a sample frame through the EmulsionFx plug-in in the headless OpenFX
// test host, then writes the same look as .cube files through CubeForge's export code, with
// no dialog. The plug-in starts from the default look, with grain on; grain is switched off
// here, as the LUT export leaves it out, so that the LUT reproduces the rendered frame.
//
// Usage: lumidrex_look <EmulsionFx.ofx.bundle> [output folder]   (default: ./lumidrex-look-output)
// Writes sample.tif/.png (the source frame), sample_look.tif/.png (the rendered frame) and
// look-17.cube, look-33.cube, look-65.cube.

#include <cstdio>
#include <exception>
#include <filesystem>

#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/User.h"
#include "lumidrex/cubeforge/LookExport.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"
#include "lumidrex/ofxhost/Host.h"
#include "lumidrex/ofxhost/Image.h"
#include "lumidrex/ofxhost/Instance.h"
#include "lumidrex/ofxhost/Plugin.h"
#include "lumidrex/state/State.h"

namespace fs = std::filesystem;
using namespace lumidrex;

namespace {

// The plug-in's identifier, which is also the id of its user container.
constexpr char kPluginId[] = "com.lumidrex.film_brightmoor_zenn.v7";

int fail(const std::string& what, const std::string& detail) {
  std::fprintf(stderr, "lumidrex_look: %s: %s\n", what.c_str(), detail.c_str());
  log_error(true, " **** lumidrex_look %s: %s", what.c_str(), detail.c_str());
  return 1;
}

// A grey ramp, colour ramps and saturated patches, inside the LUT's domain 0..1.
ofxhost::HostImage sample_frame(int width, int height) {
  ofxhost::HostImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(width - 1);
      const float v = static_cast<float>(y) / static_cast<float>(height - 1);
      float* p = image.at(x, y);
      if (v < 0.25f) {
        p[0] = p[1] = p[2] = u;
      } else if (v < 0.75f) {
        p[0] = u;
        p[1] = (v - 0.25f) * 2.0f;
        p[2] = 1.0f - u;
      } else {
        const int patch = x * 6 / width;
        p[0] = patch % 3 == 0 ? 0.9f : 0.1f;
        p[1] = patch % 3 == 1 ? 0.8f : 0.15f;
        p[2] = patch % 3 == 2 ? 0.85f : 0.05f;
        if (patch >= 3) p[patch - 3] = 1.0f;
      }
      p[3] = 1.0f;
    }
  return image;
}

void save(const ofxhost::HostImage& image, const fs::path& output, const std::string& stem) {
  ofxhost::write_image(image, output / (stem + ".tif"));
  ofxhost::write_image(image, output / (stem + ".png"));
  std::printf("wrote %s.tif and .png\n", (output / stem).c_str());
}

bool ok(OfxStatus status) { return status == kOfxStatOK || status == kOfxStatReplyDefault; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: lumidrex_look <EmulsionFx.ofx.bundle> [output folder]\n");
    return 2;
  }
  const fs::path bundle_path = argv[1];
  const fs::path output = argc > 2 ? fs::path(argv[2]) : fs::path("lumidrex-look-output");
  if (const Error e = make_directories(output.string())) return fail("output folder", e.message());
  // This process's GPU library, before any GPU work (the plug-in carries a copy of its own).
  cubeforge::configure_export_process();

  try {
    // The sample frame through EmulsionFx.
    const auto sample = sample_frame(320, 180);
    save(sample, output, "sample");
    ofxhost::Host host;
    ofxhost::Bundle bundle(host, bundle_path);
    ofxhost::Plugin* plugin = bundle.find(kPluginId);
    if (!plugin) return fail("plug-in", std::string(kPluginId) + " is not in " + bundle_path.string());
    auto instance = plugin->create_instance(plugin->default_context());
    if (!instance || !ok(instance->create_status())) return fail("plug-in", "the instance could not be made");
    if (!ok(instance->user_edit("grainEnabled", ofxhost::flag(false))) ||
        !ok(instance->user_edit("precisionComputation", ofxhost::text("normal"))))
      return fail("plug-in", "a parameter could not be set");
    instance->set_input(sample);
    ofxhost::RenderRequest request;
    const auto rendered = instance->render(request);
    if (!ok(rendered.status)) return fail("render", "status " + std::to_string(rendered.status));
    save(rendered.output, output, "sample_look");
    instance.reset();
    plugin->unload();
  } catch (const std::exception& e) {
    return fail("render", e.what());
  }

  // The same look as .cube files, in the plug-in's user container.
  auto user = platform::open_user(kPluginId, 0);
  if (!user) return fail("user container", user.error().message());
  (void)set_container_opencl_cache_dir((*user)->get_container_dir());
  State look;
  cubeforge::LutFile file;
  file.container_id = (*user)->get_container_id();
  file.captions.source_name = look.input.space.name;
  const auto film = (*user)->get_film_storage()->get_profile(look.film.profile.id, -1);
  file.captions.film_caption = film ? film->caption : "No film profile";
  for (const std::int32_t index : {0, 1, 2}) {
    look.export_options.options.resolution = index;
    file.path = output / ("look-" + std::to_string(states::export_lut_points(index)) + ".cube");
    const auto result = cubeforge::export_lut_file(file, look);
    if (!result) return fail("LUT export", result.error.message());
    std::printf("wrote %s\n", file.path.c_str());
  }
  log_info(" **** lumidrex_look finished");
  return 0;
}
