/*
 * Builds the list of input colour spaces in the constructor, from three settings read once there.
 * Rec.709 is both the default and the first entry, and what follows the first three entries
 * depends on the settings. An index therefore has a meaning only under the same settings: with
 * everything on and mode 0 the camera entry is at index 7, with only cameras on it is at index 3.
 */
#include "lumidrex/film/StreamInputPlugin.h"

#include "lumidrex/state/ColorSpaceLuts.h"
#include "lumidrex/state/PipelineSettings.h"

namespace lumidrex::processor::video {
namespace {

StreamColorSpace make_space(const char* id, const char* name, bool expandable,
                            QVRT_StreamSpace_Type type = QVRT_ColorSpace) {
  StreamColorSpace space;
  space.type = type;
  space.id = id;
  space.name = name;
  space.expandable = expandable ? 1u : 0u;
  return space;
}

// An entry converted by an embedded table pair; its transform function stays identity.
StreamColorSpace make_lut_space(const char* id, const char* name, const LutDataRef& forward,
                                const LutDataRef& inverse) {
  StreamColorSpace space = make_space(id, name, false);
  space.transform_lut.is_identity = 0;
  space.transform_lut.forward = forward;
  space.transform_lut.inverse = inverse;
  return space;
}

StreamColorSpace apple_gamma() {
  StreamColorSpace space = make_space("apple_gamma", "Apple Gamma 2.0", true);
  auto& gamma = space.transform_func.cs_params.gamma;
  // Unlike a table entry, this one converts by its transform function, so the identity flag is
  // cleared there and the tables are left as constructed.
  space.transform_func.is_identity = 0;
  gamma.enabled = 1;
  gamma.base = static_cast<float>(1.0 / 0.9);
  gamma.lin_side_break = 0.f;
  gamma.lin_side_coeff = 1.f;
  gamma.lin_side_offset = 0.f;
  gamma.lin_side_slope = 1.f;
  gamma.gamma_side_break = 0.f;
  return space;
}

}  // namespace

StreamInputPlugin::StreamInputPlugin() {
  const int mode = input_space_mode();
  const bool extended = extended_input_spaces_enabled();
  const bool cameras = camera_profiles_enabled();

  const StreamColorSpace rec709 = make_space("rec_709_g22", "Rec.709", true);
  // Setting the default does not list it, so the same space is also added below.
  set_default_space(rec709);
  add_space(rec709);
  add_space(make_space("rec_2020_g22", "Rec.2020", true));
  add_space(apple_gamma());
  if (extended) {
    add_space(make_lut_space("aces_cct_ap1", "ACEScct (AP1)", color_space_lut(ColorSpaceLut::aces_cct_ap1_forward),
                             color_space_lut(ColorSpaceLut::aces_cct_ap1_inverse)));
    if (mode == 0) {
      add_space(make_lut_space("dvr_wg_rec709", "DVR WG/Rec709", color_space_lut(ColorSpaceLut::dvr_wg_rec709_forward),
                               color_space_lut(ColorSpaceLut::dvr_wg_rec709_inverse)));
      add_space(make_lut_space("dvr_wg_intermediate", "DVR WG/Intermediate",
                               color_space_lut(ColorSpaceLut::dvr_wg_intermediate_forward),
                               color_space_lut(ColorSpaceLut::dvr_wg_intermediate_inverse)));
    }
    // Only a forward table is given. The inverse is a default-constructed reference, the same
    // value table_of returns for a direction without a table.
    add_space(make_lut_space("cineon_log", "Cineon Film Log", color_space_lut(ColorSpaceLut::cineon_log_forward),
                             LutDataRef{}));
  }
  if (cameras) add_space(make_space("camera", "Choose Camera", true, QVRT_Camera));
}

}  // namespace lumidrex::processor::video
