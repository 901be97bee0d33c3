// The profile file cache: a metadata file (JSON) beside payload files, read back in place of
// the profile file, for film and camera entries.
#include "FuzzSupport.h"
#include "ProfileFileCache.h"

namespace {

const std::string film_path = "/profiles/film.mlut";
const std::string camera_path = "/profiles/camera.clut";
// Filled in LLVMFuzzerInitialize, because the scratch folder is only asked for after the
// environment is set up.
std::string cache_dir;

void read_all(const lumidrex::platform::XmpLutFile& file) {
  (void)file.get_id();
  (void)file.get_revision();
  (void)file.get_expand_impact();
  (void)file.get_datetime();
  (void)file.get_iso_index();
  (void)file.get_vendor();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace lumidrex::platform;
  lumidrex::fuzz::set_up_environment();
  cache_dir = (lumidrex::fuzz::scratch_dir() / "cache").string();
  const auto film = impl::cache_entry_base(LutFileKind::film, film_path, cache_dir);
  // Payloads are written once and stay for the whole session; each input replaces only the
  // metadata. A film entry gets three numbered files, ".clut0" to ".clut2", while the camera entry
  // gets a single ".clut".
  for (int i = 0; i < 3; ++i) lumidrex::fuzz::write_bytes(film + ".clut" + std::to_string(i), "payload");
  lumidrex::fuzz::write_bytes(impl::cache_entry_base(LutFileKind::camera, camera_path, cache_dir) + ".clut", "payload");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumidrex::platform;
  const auto text = lumidrex::fuzz::text_of(data, size);
  for (const auto& [kind, path] : {std::pair{LutFileKind::film, film_path}, std::pair{LutFileKind::camera, camera_path}}) {
    // The base comes from the same kind, path and folder as at start-up, so the metadata lands
    // beside the payloads. Both kinds receive the same text.
    lumidrex::fuzz::write_bytes(impl::cache_entry_base(kind, path, cache_dir) + ".meta", text);
    if (auto file = impl::load_cache_entry(kind, path, cache_dir)) read_all(*file);
  }
  return 0;
}
