/*
 * Brings the numbers of a State back within the limits the code defines, and lists each number it
 * had to change. Every fit_record overload but the one for PatchState builds a default record as
 * the reference and passes its fields, together with the record's own, through a Fitter that edits
 * in place and notes changes under a dotted name. fit_state runs them over the whole State and
 * puts the record's key in front of each name. fit_loaded_state does the same and logs one line
 * per change.
 */
#include "lumidrex/state/RecordBounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <utility>

#include "lumidrex/core/Log.h"

namespace lumidrex::states {
namespace {

// Fits the numbers of one record against the code's values, collecting what moved; each field
// is named by the prefix and its key.
class Fitter {
 public:
  // Holds a reference to the caller's list, so that list must outlive the fitter. Fitters made by
  // at() append to the same list under a longer prefix: at("camera").at("exposure") names its
  // fields "camera.exposure." plus the key.
  Fitter(std::vector<FittedValue>& moved, std::string prefix) : moved_(moved), prefix_(std::move(prefix)) {}

  // The fitter of a record inside this one.
  Fitter at(const std::string& key) const { return Fitter(moved_, prefix_ + key + "."); }

  // The code's range and output range replace the file's; min and max may run either way (a
  // range that maps higher values lower).
  void range(const char* key, RangeValue& v, const RangeValue& code) const {
    // Limits and output limits are replaced without a note; only a changed value is reported.
    v.out_min = code.out_min;
    v.out_max = code.out_max;
    span(key, v.value, v.min, v.max, code.value, code.min, code.max);
  }
  // This type has no output range to restore, so only the limits and the value are handled.
  void range(const char* key, RangeTriple& v, const RangeTriple& code) const {
    span(key, v.value, v.min, v.max, code.value, code.min, code.max);
  }
  void range(const char* key, Cut& v, const Cut& code) const { span(key, v.value, v.min, v.max, code.value, code.min, code.max); }
  void range(const char* key, Bloom::Thresholds& v, const Bloom::Thresholds& code) const {
    span(key, v.upper_value, v.min, v.max, code.upper_value, code.min, code.max);
  }

  // A number whose range only its control knows.
  void number(const char* key, float& v, float code, Bounds bounds) const {
    // NaN is tested first because std::clamp would pass it through: its comparisons are all false.
    // A NaN becomes the code's value, while any other number moves to the nearest bound, so 7
    // within 0 to 5 becomes 5 and an infinity also ends at a bound.
    const float fitted = std::isnan(v) ? code
                                       : static_cast<float>(std::clamp(static_cast<double>(v), bounds.min, bounds.max));
    note(key, v, fitted);
    v = fitted;
  }
  // Integers cannot be NaN, so no fallback value is needed. Rounding the bounds inward keeps the
  // result inside them: 0.5 to 4.5 allows 1 to 4.
  void number(const char* key, std::int32_t& v, Bounds bounds) const {
    const auto fitted = static_cast<std::int32_t>(
        std::clamp(static_cast<double>(v), std::ceil(bounds.min), std::floor(bounds.max)));
    note(key, v, fitted);
    v = fitted;
  }

  // A number that no control changes.
  void fixed(const char* key, float& v, float code) const {
    // Noted before the assignment, while the old value is still there to report. Whatever differs
    // from the code's value is replaced, NaN included.
    note(key, v, code);
    v = code;
  }

 private:
  // The value is judged by the code's limits, not by those that came with the record, and it is
  // not rescaled when the two differ.
  void span(const char* key, float& value, float& min, float& max, float code_value, float code_min, float code_max) const {
    min = code_min;
    max = code_max;
    // std::clamp needs its lower bound first, so a range that runs from 10 down to 2 is passed as
    // 2 to 10.
    number(key, value, code_value,
           {static_cast<double>(std::min(code_min, code_max)), static_cast<double>(std::max(code_min, code_max))});
  }

  template <class T>
  void note(const char* key, T from, T to) const {
    // NaN is unequal to everything, so replacing one is recorded; a value that was already fine
    // adds nothing.
    if (!(from == to)) moved_.push_back({prefix_ + key, static_cast<double>(from), static_cast<double>(to)});
  }

  std::vector<FittedValue>& moved_;
  std::string prefix_;
};

void mask_view(Fitter fit, MaskView& m, const MaskView& code) { fit.fixed("level", m.level, code.level); }

// The largest offset a curve of this amplitude gives.
float amplitude(const TimeCurve& curve) {
  // An output range of -3 to 2 gives 3.
  return std::max(std::fabs(curve.impact.out_min), std::fabs(curve.impact.out_max));
}

// Shared by the film record and the print media inside the print record; the fitter passed in
// supplies the right prefix.
void fit_film_profile(Fitter fit, FilmProfile& f, const FilmProfile& code) {
  fit.number("iso_index", f.iso_index, code.iso_index, iso_index_bounds);
  fit.range("opacity", f.opacity, code.opacity);
  fit.range("compression_impact", f.compression_impact, code.compression_impact);
}

std::string number_text(double value) {
  char text[32];
  // %g keeps six significant digits and drops trailing zeros, so a float 0.1 widened to double
  // still prints as 0.1. The result fits the buffer with room to spare.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

// For a field "output.opacity" moved from 2 to 1 the text is "output.opacity 2 is outside its
// range and is taken as 1". NaN gets its own wording, since it lies on neither side of a range.
// Fixed numbers share the range wording.
std::string fitted_text(const FittedValue& value) {
  const std::string to = " and is taken as " + number_text(value.to);
  if (std::isnan(value.from)) return value.field + " is not a number" + to;
  return value.field + " " + number_text(value.from) + " is outside its range" + to;
}

std::vector<FittedValue> fit_record(Bloom& b) {
  // Default construction yields the code's values, the reference for limits and fixed numbers
  // alike.
  const Bloom r;
  std::vector<FittedValue> moved;
  Fitter fit(moved, "");
  fit.fixed("basic_size", b.basic_size, r.basic_size);
  mask_view(fit.at("mask_view"), b.mask_view, r.mask_view);
  fit.range("lights_mask_level", b.lights_mask_level, r.lights_mask_level);
  // A nested fitter mirrors a nested record, so the names in the report follow the structure of
  // the fields.
  const Fitter edges = fit.at("edges_mask");
  edges.fixed("edge_radius", b.edges_mask.edge_radius, r.edges_mask.edge_radius);
  edges.fixed("edge_width", b.edges_mask.edge_width, r.edges_mask.edge_width);
  edges.fixed("edge_strength", b.edges_mask.edge_strength, r.edges_mask.edge_strength);
  edges.range("details_radius", b.edges_mask.details_radius, r.edges_mask.details_radius);
  const Fitter bloom = fit.at("bloom");
  // Only the upper threshold is fitted; it is reported as "bloom.thresholds.upper_value".
  bloom.at("thresholds").range("upper_value", b.bloom.thresholds, r.bloom.thresholds);
  bloom.range("diffusion_amount", b.bloom.diffusion_amount, r.bloom.diffusion_amount);
  bloom.range("brightness_amplify", b.bloom.brightness_amplify, r.bloom.brightness_amplify);
  bloom.at("inverse_mask").fixed("edge_radius", b.bloom.inverse_mask.edge_radius, r.bloom.inverse_mask.edge_radius);
  fit.range("falloff", b.falloff, r.falloff);
  fit.range("saturation", b.saturation, r.saturation);
  fit.range("impact", b.impact, r.impact);
  return moved;
}

std::vector<FittedValue> fit_record(FilmBreath& b) {
  const FilmBreath r;
  std::vector<FittedValue> moved;
  Fitter fit(moved, "");
  // Called without a code value, so this is the integer overload, which can only clamp.
  fit.number("period", b.period, period_bounds);
  fit.number("length", b.length, length_bounds);
  // For each curve just the impact is fitted; the reported name is "exposure.impact".
  fit.at("exposure").range("impact", b.exposure.impact, r.exposure.impact);
  fit.at("contrast").range("impact", b.contrast.impact, r.contrast.impact);
  fit.at("color").range("impact", b.color.impact, r.color.impact);
  fit.range("impact", b.impact, r.impact);
  return moved;
}

std::vector<FittedValue> fit_record(FilmCompression& f) {
  const FilmCompression r;
  std::vector<FittedValue> moved;
  Fitter fit(moved, "");
  fit.range("impact", f.impact, r.impact);
  fit.range("white_point", f.white_point, r.white_point);
  fit.range("range", f.range, r.range);
  fit.range("color_density", f.color_density, r.color_density);
  return moved;
}

// The reference is passed in because it depends on the patch's id, which only the caller can look
// up. The id goes into the prefix, so that changes in different patches can be told apart.
std::vector<FittedValue> fit_record(PatchState& p, const PatchState& entry) {
  std::vector<FittedValue> moved;
  Fitter fit(moved, "damage_types[" + p.id + "].");
  fit.range("amount", p.amount, entry.amount);
  fit.range("negative_balance", p.negative_balance, entry.negative_balance);
  fit.range("size_balance", p.size_balance, entry.size_balance);
  fit.range("opacity", p.opacity, entry.opacity);
  fit.range("scale", p.scale, entry.scale);
  fit.range("chromaticity", p.chromaticity, entry.chromaticity);
  return moved;
}

std::vector<FittedValue> fit_record(FilmDamage& d) {
  const FilmDamage r;  // its types are the registry's
  std::vector<FittedValue> moved;
  Fitter fit(moved, "");
  fit.range("opacity", d.opacity, r.opacity);
  fit.range("chromaticity", d.chromaticity, r.chromaticity);
  fit.range("total_amount", d.total_amount, r.total_amount);
  fit.number("period", d.period, period_bounds);
  fit.number("length", d.length, length_bounds);
  // The same mutex that set_damage_type and damage_types_locked take, held while the list is
  // edited in place. The inner fit_record takes no lock, so calling it here cannot block on this
  // one.
  std::lock_guard lock(d.mutex);
  for (auto& patch : d.damage_types) {
    const auto entry =
        std::find_if(r.damage_types.begin(), r.damage_types.end(), [&](const PatchState& e) { return e.id == patch.id; });
    // A patch whose id the registry does not list is still fitted, against a default PatchState.
    const auto type = fit_record(patch, entry == r.damage_types.end() ? PatchState{} : *entry);
    moved.insert(moved.end(), type.begin(), type.end());
  }
  return moved;
}

std::vector<FittedValue> fit_record(FilmProfile& f) {
  const FilmProfile r;
  std::vector<FittedValue> moved;
  fit_film_profile(Fitter(moved, ""), f, r);
  return moved;
}

std::vector<FittedValue> fit_record(Expand& e) {
  const Expand r;
  std::vector<FittedValue> moved;
  Fitter fit(moved, "");
  fit.range("blacks", e.blacks, r.blacks);
  fit.range("whites", e.whites, r.whites);
  // The dotted key gives the same name that at("value") with the key "impact" would.
  fit.fixed("value.impact", e.value.impact, r.value.impact);
  const Fitter clipping = fit.at("clipping");
  clipping.fixed("low", e.clipping.low, r.clipping.low);
  clipping.fixed("high", e.clipping.high, r.clipping.high);
  return moved;
}

std::vector<FittedValue> fit_record(GateWeave& w) {
  const GateWeave r;
  std::vector<FittedValue> moved;
  Fitter fit(moved, "");
  fit.number("period", w.period, period_bounds);
  fit.number("length", w.length, length_bounds);
  fit.number("scale", w.scale, r.scale, weave_scale_bounds);
  // The amplitudes come from the default record, so a loaded curve cannot widen the limits of the
  // offsets below.
  const float x = amplitude(r.translate_curve_x), y = amplitude(r.translate_curve_y), a = amplitude(r.rotate);
  // Offsets may go either way, so the limits are symmetric: an amplitude of 0.5 allows -0.5 to
  // 0.5.
  fit.number("translate_x", w.translate_x, r.translate_x, {-x, x});
  fit.number("translate_y", w.translate_y, r.translate_y, {-y, y});
  fit.number("angle", w.angle, r.angle, {-a, a});
  fit.at("translate_curve_x").range("impact", w.translate_curve_x.impact, r.translate_curve_x.impact);
  fit.at("translate_curve_y").range("impact", w.translate_curve_y.impact, r.translate_curve_y.impact);
  fit.at("rotate").range("impact", w.rotate.impact, r.rotate.impact);
  fit.range("impact", w.impact, r.impact);
  return moved;
}

std::vector<FittedValue> fit_record(Grain& g) {
  const Grain r;
  std::vector<FittedValue> moved;
  Fitter fit(moved, "");
  const Fitter canvas = fit.at("canvas_size");
  // The canvas size is restored, not clamped: any other width or height gives way to the code's.
  canvas.fixed("width", g.canvas_size.width, r.canvas_size.width);
  canvas.fixed("height", g.canvas_size.height, r.canvas_size.height);
  fit.range("scale", g.scale, r.scale);
  fit.range("amount", g.amount, r.amount);
  fit.range("shadows", g.shadows, r.shadows);
  fit.range("midtones", g.midtones, r.midtones);
  fit.range("highlights", g.highlights, r.highlights);
  fit.range("color", g.color, r.color);
  fit.range("resolution_factor", g.resolution_factor, r.resolution_factor);
  fit.number("cluster_size", g.cluster_size, r.cluster_size, cluster_size_bounds);
  fit.fixed("rotation", g.rotation, r.rotation);
  return moved;
}

std::vector<FittedValue> fit_record(Halation& h) {
  const Halation r;
  std::vector<FittedValue> moved;
  Fitter fit(moved, "");
  fit.fixed("basic_size", h.basic_size, r.basic_size);
  mask_view(fit.at("mask_view"), h.mask_view, r.mask_view);
  const Fitter exposure = fit.at("exposure");
  exposure.range("threshold", h.exposure.threshold, r.exposure.threshold);
  exposure.range("low", h.exposure.low, r.exposure.low);
  exposure.range("high", h.exposure.high, r.exposure.high);
  fit.range("local_diffusion", h.local_diffusion, r.local_diffusion);
  fit.range("hue", h.hue, r.hue);
  fit.range("power", h.power, r.power);
  fit.range("smoothness", h.smoothness, r.smoothness);
  fit.range("blue_compensation", h.blue_compensation, r.blue_compensation);
  fit.range("global_diffusion", h.global_diffusion, r.global_diffusion);
  fit.range("opacity", h.opacity, r.opacity);
  return moved;
}

// The camera's exposure bounds are the code's; the record holds the compensation divided by delim.
std::vector<FittedValue> fit_record(Input& in) {
  const Input r;
  std::vector<FittedValue> moved;
  Fitter fit(moved, "");
  auto& exposure = in.camera.exposure;
  const auto& code = r.camera.exposure;
  // These three are overwritten without a note; only the compensation below can show up in the
  // report.
  exposure.min = code.min;
  exposure.max = code.max;
  exposure.delim = code.delim;
  // The limits are scaled the same way as the stored number. With limits of -5 and 5 and a delim
  // of 10, the compensation may run from -0.5 to 0.5.
  fit.at("camera").at("exposure").number("compensation", exposure.compensation, code.compensation,
                                         {code.min / code.delim, code.max / code.delim});
  const Fitter wb = fit.at("wb");
  wb.range("temperature", in.wb.temperature, r.wb.temperature);
  wb.range("tint", in.wb.tint, r.wb.tint);
  const Fitter ca = fit.at("ca_reduction");
  ca.fixed("basic_size", in.ca_reduction.basic_size, r.ca_reduction.basic_size);
  ca.range("amount", in.ca_reduction.amount, r.ca_reduction.amount);
  ca.range("details", in.ca_reduction.details, r.ca_reduction.details);
  const Fitter developer = fit.at("developer");
  developer.range("contrast", in.developer.contrast, r.developer.contrast);
  developer.range("midtone_point", in.developer.midtone_point, r.developer.midtone_point);
  developer.range("color_contrast", in.developer.color_contrast, r.developer.color_contrast);
  developer.range("color_boost", in.developer.color_boost, r.developer.color_boost);
  return moved;
}

std::vector<FittedValue> fit_record(Output& o) {
  const Output r;
  std::vector<FittedValue> moved;
  Fitter(moved, "").range("opacity", o.opacity, r.opacity);
  return moved;
}

std::vector<FittedValue> fit_record(Overscan& o) {
  const Overscan r;
  std::vector<FittedValue> moved;
  Fitter fit(moved, "");
  // Taken after the default record is built, so the constructor's gate lookup does not run under
  // the lock. Copying and comparing an Overscan take this same mutex.
  std::lock_guard lock(o.mutex);
  fit.range("scale", o.scale, r.scale);
  fit.range("gate_defocus", o.gate_defocus, r.gate_defocus);
  fit.range("lens_zoom", o.lens_zoom, r.lens_zoom);
  fit.range("offset_x", o.offset_x, r.offset_x);
  fit.range("offset_y", o.offset_y, r.offset_y);
  // Exposure is a plain number without limits of its own, so they come from a constant.
  fit.number("exposure", o.exposure, r.exposure, scanner_exposure_bounds);
  return moved;
}

std::vector<FittedValue> fit_record(Print& p) {
  const Print r;
  std::vector<FittedValue> moved;
  Fitter fit(moved, "");
  // Applies the same rules as for the film record, under names such as "print_media.opacity".
  fit_film_profile(fit.at("print_media"), p.print_media, r.print_media);
  fit.fixed("print_density", p.print_density, r.print_density);
  fit.number("exposure", p.exposure, r.exposure, print_exposure_bounds);
  fit.range("tonal_contrast", p.tonal_contrast, r.tonal_contrast);
  fit.range("color_density", p.color_density, r.color_density);
  fit.range("saturation", p.saturation, r.saturation);
  const Fitter head = fit.at("color_head");
  head.range("yellow", p.color_head.yellow, r.color_head.yellow);
  head.range("magenta", p.color_head.magenta, r.color_head.magenta);
  head.range("cyan", p.color_head.cyan, r.color_head.cyan);
  head.range("preserve_exposure", p.color_head.preserve_exposure, r.color_head.preserve_exposure);
  // Reported as "color_head.blending.opacity"; at() adds one level for this call alone.
  head.at("blending").range("opacity", p.color_head.blending.opacity, r.color_head.blending.opacity);
  const Fitter toning = fit.at("toning");
  toning.range("shadows", p.toning.shadows, r.toning.shadows);
  toning.range("midtones", p.toning.midtones, r.toning.midtones);
  toning.range("highlights", p.toning.highlights, r.toning.highlights);
  return moved;
}

// The gradient's pair and the centre's point are written without keys (value0, value1).
std::vector<FittedValue> fit_record(Vignette& v) {
  const Vignette r;
  std::vector<FittedValue> moved;
  Fitter fit(moved, "");
  mask_view(fit.at("mask_view"), v.mask_view, r.mask_view);
  const Fitter gradient = fit.at("gradient");
  // The two halves of the pair are fitted separately, each against the matching half of the
  // default.
  gradient.range("value0", v.gradient.first, r.gradient.first);
  gradient.range("value1", v.gradient.second, r.gradient.second);
  fit.range("exposure", v.exposure, r.exposure);
  const Fitter coord = fit.at("position").at("coord");
  // The fitter takes the number by reference, so the fitted coordinate is written straight into
  // the position.
  coord.number("value0", v.position.coord(0), r.position.coord(0), position_bounds);
  coord.number("value1", v.position.coord(1), r.position.coord(1), position_bounds);
  fit.range("ratio", v.ratio, r.ratio);
  fit.range("opacity", v.opacity, r.opacity);
  return moved;
}

}  // namespace lumidrex::states

namespace lumidrex {

// Changes the state in place and returns what moved; an empty result means that no value had to
// change, though limits may still have been replaced.
std::vector<states::FittedValue> fit_state(State& state) {
  std::vector<states::FittedValue> moved;
  const auto add = [&](const char* key, std::vector<states::FittedValue> record) {
    for (auto& value : record) {
      // Puts the record's key in front, which gives names such as "film_damage.opacity" that are
      // unique across the whole state.
      value.field = std::string(key) + "." + value.field;
      moved.push_back(std::move(value));
    }
  };
  // The order of these calls is also the order of the returned list, and so of the log lines.
  add("input", states::fit_record(state.input));
  add("film", states::fit_record(state.film));
  add("expand", states::fit_record(state.expand));
  add("print_options", states::fit_record(state.print_options));
  add("grain_options", states::fit_record(state.grain_options));
  add("bloom_options", states::fit_record(state.bloom_options));
  add("halation_options", states::fit_record(state.halation_options));
  add("vignette_options", states::fit_record(state.vignette_options));
  add("film_breath", states::fit_record(state.film_breath));
  add("gate_weave", states::fit_record(state.gate_weave));
  add("output", states::fit_record(state.output));
  add("film_compression", states::fit_record(state.film_compression));
  add("film_damage", states::fit_record(state.film_damage));
  add("overscan", states::fit_record(state.overscan));
  return moved;
}

void fit_loaded_state(State& state) {
  // The returned list lives for the whole loop, and each text lives until its log call returns, so
  // the c_str pointer is valid there. A state that needed no changes logs nothing.
  for (const auto& value : fit_state(state)) log_info("State file: %s", states::fitted_text(value).c_str());
}

}  // namespace lumidrex
