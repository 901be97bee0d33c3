// The state file as the programs load it: read, input space taken from the list, and the
// film, print and camera profiles resolved against a container holding real profile databases.
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/core/User.h"
#include "lumidrex/film/StreamInputPlugin.h"
#include "lumidrex/state/PipelineSettings.h"
#include "lumidrex/state/State.h"

namespace {

std::shared_ptr<lumidrex::platform::User> user;
std::shared_ptr<const lumidrex::ColorSpaceList> spaces;

// Fills the record type that film and print share. The file size of 3 matches the three bytes of
// "lut" that the caller writes as the profile file.
lumidrex::common::profile::ProfileInfo lut_record(const std::string& id, const std::string& local_path) {
  lumidrex::common::profile::ProfileInfo p;
  p.id = id;
  p.caption = "Profile " + id;
  p.revision = 1;
  p.is_published = true;
  p.url = "https://profiles.example/" + id;
  p.author = "author";
  p.maintainer = "maintainer";
  p.datetime = 1700000000;
  p.file_size = 3;
  p.expand_mode = 0;
  p.local_path = local_path;
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace lumidrex;
  fuzz::set_up_environment();
  set_extended_input_spaces_enabled(true);
  platform::install_profile_storages();
  auto made = platform::User::create("fuzz-state", 0);
  if (!made) std::abort();
  user = *made;
  // Each local path below is appended to this folder by plain string concatenation, so the
  // separator has to come from one of the two parts.
  const std::string dir = user->get_container_dir();

  const auto film = lut_record("kodak-vision3-250d", user->get_film_lut_file("kodak-vision3-250d", true));
  // A result that tests true counts as a failure here. Aborting at start-up keeps the target from
  // running against a database that lacks the record.
  if (user->get_film_storage()->update_profile(film, false)) std::abort();
  fuzz::write_bytes(dir + film.local_path, "lut");
  const auto print = lut_record("p1-fuji-3513", user->get_print_lut_file("p1-fuji-3513", true));
  if (user->get_print_storage()->update_profile(print, false)) std::abort();
  fuzz::write_bytes(dir + print.local_path, "lut");

  // Camera records are a type of their own, with vendor, model and format ids, so lut_record can't
  // build this one.
  camera::ProfileInfo cam;
  cam.id = "arri-alexa-logc3";
  cam.caption = "Camera";
  cam.vendor_id = "vendor";
  cam.model_id = "model";
  cam.format_id = "format";
  cam.revision = 1;
  cam.is_published = true;
  cam.local_path = user->get_camera_lut_file(cam.id, true);
  if (user->get_camera_storage()->update_profile(cam)) std::abort();
  fuzz::write_bytes(dir + cam.local_path, "lut");

  // Built once and handed to each load as a shared pointer to a const list.
  spaces = std::make_shared<processor::video::StreamInputPlugin>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in{std::string(lumidrex::fuzz::text_of(data, size))};
  // A new State for each input, so no settings carry over from the last one. The user and its
  // databases do live on between inputs.
  lumidrex::State state;
  // Never throws: every failure is an Error.
  (void)state.load_state(in, *user, spaces);
  return 0;
}
