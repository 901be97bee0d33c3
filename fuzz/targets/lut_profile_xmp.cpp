// LUT profile files: the XMP packet of a .mlut (film, print) or .clut (camera) file, parsed with
// and without its payloads, then every property read through the record's getters.
#include <exiv2/value.hpp>

#include "FuzzSupport.h"
#include "lumidrex/catalogue/XmpLutFile.h"

namespace {

void read_all(const lumidrex::platform::XmpLutFile& file) {
  (void)file.get_id();
  (void)file.get_caption();
  (void)file.get_author();
  (void)file.get_revision();
  (void)file.is_photo_enabled();
  (void)file.is_video_enabled();
  (void)file.get_color_type();
  (void)file.get_film_type();
  (void)file.get_iso_index();
  (void)file.get_expand_blending_mode();
  (void)file.get_expand_impact();
  (void)file.get_datetime();
  (void)file.get_vendor();
  (void)file.get_model();
  (void)file.get_format();
  for (const auto& [key, value] : file.properties) {
    if (value) (void)value->toString();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumidrex::fuzz::set_up_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumidrex::platform;
  const std::string packet(lumidrex::fuzz::text_of(data, size));
  for (const bool with_payloads : {true, false}) {
    if (auto film = parse_mlut_xmp(packet, "fuzz.mlut", {}, with_payloads)) read_all(*film);
    if (auto camera = parse_clut_xmp(packet, "fuzz.clut", {}, with_payloads)) read_all(*camera);
  }
  return 0;
}
