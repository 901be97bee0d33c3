/*
 * Builds the list of built-in film formats from one constant table. make_definition joins a row
 * with the image sets that gate_image_sets returns for the same index and produces an
 * OverscanBundleDefinition. overscan_bundle_definitions does this for the whole table on its first
 * call and hands out the same vector afterwards. Moving a row without moving its case in
 * gate_image_sets would give a format another format's frames.
 */
#include <array>

#include "GateImageSets.h"
#include "lumidrex/film/gate/OverscanBundleDefinition.h"

namespace lumidrex {
namespace {

// Rows are filled by position, so a field added or moved here means editing each row.
struct Format {
  const char* id;
  const char* name;
  float aspect_ratio;
  std::array<float, 6> window;  // canvas width, height; window left, top, right, bottom
  // Kept per row because Super 16mm spells it with a capital S and find_gate_shape compares ids
  // exactly.
  const char* sharp_id;
  std::array<float, 4> shape_values;  // Neat Normal, Neat Sharp, Neat Rounded, OFF
  const char* perforation_name;
  const char* perforation_id;
  // The sides that show perforations before any flip.
  bool left, right;
  // The assembler adds this to the exposure setting: 0 for the 8mm and 16mm rows, 1 for the other
  // three.
  float perforation_exposure;
};

// The table as it stands, odd ids and names included: stored looks may carry them.
constexpr std::array<Format, 7> kFormats = {{
    {"film_gates_super_8mm_133", "Super 8mm 1.33:1", 1.33f, {4096, 2254, 780, 50, 3640, 2204},
     "film_gate_neat_sharp", {100, 25, 300, 0}, "Film Perforations Super 8mm", "film_perforations_super_8mm_133",
     true, false, 0},
    {"film_gates_standard_16mm_137", "Standard 16mm 1.37:1", 1.37f, {4096, 2254, 620, 50, 3490, 2204},
     "film_gate_neat_sharp", {50, 25, 175, 0}, "Film Perforation Standard 16mm",
     "film_perforations_standard_16mm_137", true, true, 0},
    {"film_gates_super_16mm_166", "Super 16mm 1.66:1", 1.66f, {4420, 2254, 580, 50, 4260, 2204},
     "film_gate_neat_Sharp", {75, 25, 200, 0}, "Film Perforation Ultra 16mm", "film_perforations_standard_16mm_166",
     true, false, 0},
    {"film_gates_ultra_16mm_185", "Ultra 16mm 1.85:1", 1.85f, {4096, 2254, 380, 200, 3740, 2050},
     "film_gate_neat_sharp", {50, 25, 200, 0}, "Film Perforation Ultra 16mm", "film_perforations_ultra_16mm_185",
     false, true, 0},
    {"film_gates_academy_super_35mm_137", "Super 35mm 1.37:1", 1.37f, {4096, 2254, 620, 50, 3490, 2204},
     "film_gate_neat_sharp", {50, 25, 175, 0}, "Film Perforations Academy Super 35mm",
     "film_perforations_academy_super_35mm_137", true, true, 1},
    {"film_gates_widescreen_35mm_185", "Widescreen 35mm 1.85:1", 1.85f, {4096, 1654, 624, 36, 3490, 1616},
     "film_gate_neat_sharp", {50, 25, 175, 0}, "Film Perforations Widescreen 35mm",
     "film_perforations_widescreen_35mm_185", true, true, 1},
    {"film_gates_ultra_panavision_65mm_276", "Ultra Panavision 65mm 2.76:1", 2.76f, {8400, 2808, 590, 50, 7800, 2750},
     "film_gate_neat_sharp", {0, 25, 75, 250}, "Film Perforations Ultra Panavision 65mm",
     "film_perforations_ultra_panavision_65mm_276", true, true, 1},
}};

// Every record of the table holds the default type record apart from its name and id.
states::PatchState preset(const char* name, const char* id) {
  states::PatchState patch;
  patch.name = name;
  patch.id = id;
  return patch;
}

PatchDefinition shape(const char* name, const char* id, const ImageSet* images, float value) {
  // The two flags are left and right; they vary by format only for the strips.
  return {preset(name, id), images, true, true, value};
}

OverscanBundleDefinition make_definition(const Format& format, const impl::GateImageSets& sets) {
  OverscanBundleDefinition definition;
  definition.id = format.id;
  definition.name = format.name;
  definition.types = {0, 1};
  definition.aspect_ratio = format.aspect_ratio;
  const auto& w = format.window;
  // Canvas size first, then the corners left-top, left-bottom, right-bottom, right-top. Super 8mm
  // gives (4096, 2254), (780, 50), (780, 2204), (3640, 2204), (3640, 50). gate_center and
  // gate_size read the corners by index, so the order is fixed.
  definition.window = {math::float2{w[0], w[1]}, math::float2{w[2], w[3]}, math::float2{w[2], w[5]},
                       math::float2{w[4], w[5]}, math::float2{w[4], w[3]}};
  // The order has to match shape_values. Apart from the sharp one, the ids are the same in each
  // format, so a chosen style can be found again after a change of format.
  definition.shapes = {shape("Neat Normal", "film_gate_neat_normal", sets.normal, format.shape_values[0]),
                       shape("Neat Sharp", format.sharp_id, sets.sharp, format.shape_values[1]),
                       shape("Neat Rounded", "film_gate_neat_rounded", sets.rounded, format.shape_values[2]),
                       shape("OFF", "film_gate_empty", sets.off, format.shape_values[3])};
  // Negative and positive strips share one name and id and differ only in their images.
  const states::PatchState perforation = preset(format.perforation_name, format.perforation_id);
  definition.perforation_negative = {perforation, sets.perforation_negative, format.left, format.right, 0.f};
  definition.perforation_positive = {perforation, sets.perforation_positive, format.left, format.right, 0.f};
  definition.perforation_exposure = format.perforation_exposure;
  return definition;
}

}  // namespace

const std::vector<OverscanBundleDefinition>& overscan_bundle_definitions() {
  static const std::vector<OverscanBundleDefinition> definitions = [] {
    std::vector<OverscanBundleDefinition> list;
    for (std::size_t i = 0; i < kFormats.size(); ++i) list.push_back(make_definition(kFormats[i], impl::gate_image_sets(i)));
    return list;
  }();
  return definitions;
}

}  // namespace lumidrex
