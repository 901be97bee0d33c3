#include "PresetChecks.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace lumidrex::ofx::impl {
namespace {

// Collects what moved while the ranged fields of a record are fitted one by one.
class Fitter {
 public:
  explicit Fitter(std::string prefix = {}) : prefix_(std::move(prefix)) {}

  void operator()(const char* field, RangeValue& range, const RangeValue& reference) {
    range.out_min = reference.out_min;
    range.out_max = reference.out_max;
    fit(field, range.value, range.min, range.max, reference.value, reference.min, reference.max);
  }
  void operator()(const char* field, RangeTriple& range, const RangeTriple& reference) {
    fit(field, range.value, range.min, range.max, reference.value, reference.min, reference.max);
  }
  void operator()(const char* field, states::Bloom::Thresholds& range, const states::Bloom::Thresholds& reference) {
    fit(field, range.upper_value, range.min, range.max, reference.upper_value, reference.min, reference.max);
  }

  std::vector<MovedValue> moved;

 private:
  // min and max may run either way (a range that maps higher values lower).
  void fit(const char* field, float& value, float& min, float& max, float reference_value, float reference_min,
           float reference_max) {
    min = reference_min;
    max = reference_max;
    const float fitted = std::isnan(value) ? reference_value
                                           : std::clamp(value, std::min(reference_min, reference_max),
                                                        std::max(reference_min, reference_max));
    if (!(fitted == value)) moved.push_back({prefix_ + field, value, fitted});
    value = fitted;
  }

  std::string prefix_;
};

void append(std::vector<MovedValue>& to, std::vector<MovedValue> from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Decodes the UTF-8 sequence at text[i]: its code point and length, or length 0 when the bytes
// there are no valid sequence (overlong forms, surrogates and values past U+10FFFF included).
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return {0, 0};
  }
  if (i + length > text.size()) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (next & 0x3F);
  }
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {0, 0};
  return {code, length};
}

bool control(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

}  // namespace

std::vector<MovedValue> fit_ranges(states::Bloom& b) {
  const states::Bloom r;
  Fitter fit;
  fit("lights_mask_level", b.lights_mask_level, r.lights_mask_level);
  fit("edges_mask.details_radius", b.edges_mask.details_radius, r.edges_mask.details_radius);
  fit("bloom.thresholds", b.bloom.thresholds, r.bloom.thresholds);
  fit("bloom.diffusion_amount", b.bloom.diffusion_amount, r.bloom.diffusion_amount);
  fit("bloom.brightness_amplify", b.bloom.brightness_amplify, r.bloom.brightness_amplify);
  fit("falloff", b.falloff, r.falloff);
  fit("saturation", b.saturation, r.saturation);
  fit("impact", b.impact, r.impact);
  return fit.moved;
}

std::vector<MovedValue> fit_ranges(states::FilmBreath& b) {
  const states::FilmBreath r;
  Fitter fit;
  fit("exposure", b.exposure.impact, r.exposure.impact);
  fit("contrast", b.contrast.impact, r.contrast.impact);
  fit("color", b.color.impact, r.color.impact);
  fit("impact", b.impact, r.impact);
  return fit.moved;
}

std::vector<MovedValue> fit_ranges(states::GateWeave& w) {
  const states::GateWeave r;
  Fitter fit;
  fit("translate_curve_x", w.translate_curve_x.impact, r.translate_curve_x.impact);
  fit("translate_curve_y", w.translate_curve_y.impact, r.translate_curve_y.impact);
  fit("rotate", w.rotate.impact, r.rotate.impact);
  fit("impact", w.impact, r.impact);
  return fit.moved;
}

std::vector<MovedValue> fit_ranges(states::Grain& g) {
  const states::Grain r;
  Fitter fit;
  fit("scale", g.scale, r.scale);
  fit("amount", g.amount, r.amount);
  fit("shadows", g.shadows, r.shadows);
  fit("midtones", g.midtones, r.midtones);
  fit("highlights", g.highlights, r.highlights);
  fit("color", g.color, r.color);
  fit("resolution_factor", g.resolution_factor, r.resolution_factor);
  return fit.moved;
}

std::vector<MovedValue> fit_ranges(states::Halation& h) {
  const states::Halation r;
  Fitter fit;
  fit("exposure.threshold", h.exposure.threshold, r.exposure.threshold);
  fit("exposure.low", h.exposure.low, r.exposure.low);
  fit("exposure.high", h.exposure.high, r.exposure.high);
  fit("local_diffusion", h.local_diffusion, r.local_diffusion);
  fit("hue", h.hue, r.hue);
  fit("power", h.power, r.power);
  fit("smoothness", h.smoothness, r.smoothness);
  fit("blue_compensation", h.blue_compensation, r.blue_compensation);
  fit("global_diffusion", h.global_diffusion, r.global_diffusion);
  fit("opacity", h.opacity, r.opacity);
  return fit.moved;
}

std::vector<MovedValue> fit_ranges(states::PatchState& p, const states::PatchState& entry) {
  Fitter fit("damage_types[" + p.id + "].");
  fit("amount", p.amount, entry.amount);
  fit("negative_balance", p.negative_balance, entry.negative_balance);
  fit("size_balance", p.size_balance, entry.size_balance);
  fit("opacity", p.opacity, entry.opacity);
  fit("scale", p.scale, entry.scale);
  fit("chromaticity", p.chromaticity, entry.chromaticity);
  return fit.moved;
}

// The record's own values, then each damage type against its registry entry (a type the
// registry does not know against the plain type record).
std::vector<MovedValue> fit_ranges(states::FilmDamage& d) {
  const states::FilmDamage r;  // its types are the registry's
  Fitter fit;
  fit("opacity", d.opacity, r.opacity);
  fit("chromaticity", d.chromaticity, r.chromaticity);
  fit("total_amount", d.total_amount, r.total_amount);
  std::vector<MovedValue> moved = std::move(fit.moved);
  std::lock_guard lock(d.mutex);
  for (auto& patch : d.damage_types) {
    const auto entry = std::find_if(r.damage_types.begin(), r.damage_types.end(),
                                    [&](const states::PatchState& e) { return e.id == patch.id; });
    append(moved, fit_ranges(patch, entry == r.damage_types.end() ? states::PatchState{} : *entry));
  }
  return moved;
}

bool displayable(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = decode_at(text, i);
    if (length == 0 || control(code)) return false;
    i += length;
  }
  return true;
}

std::string clean_label(std::string_view text) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = decode_at(text, i);
    if (length > 0 && (control(code) || code == ' ')) {
      blank = !out.empty();
    } else {
      if (blank) out.push_back(' ');
      blank = false;
      if (length == 0)
        out += "\xEF\xBF\xBD";  // U+FFFD
      else
        out.append(text.substr(i, length));
    }
    i += length == 0 ? 1 : length;
  }
  return out;
}

}  // namespace lumidrex::ofx::impl
