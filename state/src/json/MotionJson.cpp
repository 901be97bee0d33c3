// Film breath, gate weave, film damage and overscan.

#include <mutex>

#include "JsonSupport.h"
#include "lumidrex/state/OptionLists.h"

namespace lumidrex::states {
using impl::make_nvp;

// Only impact travels; reading leaves anything else the curve holds alone.
void save(JsonWriter& ar, const TimeCurve& c, std::uint32_t) { ar(make_nvp("impact", c.impact)); }
void load(JsonReader& ar, TimeCurve& c, std::uint32_t) { ar(make_nvp("impact", c.impact)); }

template <class Archive, class B>
void film_breath_form(Archive& ar, B& b) {
  ar(make_nvp("enabled", b.enabled), make_nvp("period", b.period), make_nvp("length", b.length),
     make_nvp("exposure", b.exposure), make_nvp("contrast", b.contrast), make_nvp("color", b.color),
     make_nvp("impact", b.impact));
}
void save(JsonWriter& ar, const FilmBreath& b, std::uint32_t) { film_breath_form(ar, b); }
void load(JsonReader& ar, FilmBreath& b, std::uint32_t) { film_breath_form(ar, b); }

// One layout serves each version, so a key missing from the document makes the read throw,
// whatever its version.
template <class Archive, class W>
void gate_weave_form(Archive& ar, W& w) {
  ar(make_nvp("enabled", w.enabled), make_nvp("auto_zoom", w.auto_zoom), make_nvp("period", w.period),
     make_nvp("length", w.length), make_nvp("scale", w.scale), make_nvp("translate_x", w.translate_x),
     make_nvp("translate_y", w.translate_y), make_nvp("angle", w.angle),
     make_nvp("translate_curve_x", w.translate_curve_x), make_nvp("translate_curve_y", w.translate_curve_y),
     make_nvp("rotate", w.rotate), make_nvp("impact", w.impact));
}
void save(JsonWriter& ar, const GateWeave& w, std::uint32_t) { gate_weave_form(ar, w); }
void load(JsonReader& ar, GateWeave& w, std::uint32_t) { gate_weave_form(ar, w); }

// type_params stay as they are: they belong to the patch repository.
template <class Archive, class P>
void patch_form(Archive& ar, P& p) {
  ar(make_nvp("enabled", p.enabled), make_nvp("id", p.id), make_nvp("name", p.name), make_nvp("amount", p.amount),
     make_nvp("opacity", p.opacity), make_nvp("scale", p.scale), make_nvp("size_balance", p.size_balance),
     make_nvp("negative_balance", p.negative_balance), make_nvp("chromaticity", p.chromaticity));
}
void save(JsonWriter& ar, const PatchState& p, std::uint32_t) { patch_form(ar, p); }
void load(JsonReader& ar, PatchState& p, std::uint32_t) { patch_form(ar, p); }

void save(JsonWriter& ar, const FilmDamage& d, std::uint32_t version) {
  // The mutex is held from the first key to the last, so the document gets one consistent set of
  // values even if another thread changes d under the same lock. The guard also lets go when the
  // archive throws.
  std::lock_guard lock(d.mutex);
  ar(make_nvp("enabled", d.enabled), make_nvp("opacity", d.opacity), make_nvp("chromaticity", d.chromaticity),
     make_nvp("total_amount", d.total_amount), make_nvp("period", d.period), make_nvp("length", d.length),
     make_nvp("period_jitter", d.period_jitter), make_nvp("damage_types", d.damage_types));
  if (version >= 2) ar(make_nvp("amount_jitter", d.amount_jitter));
  if (version >= 3) ar(make_nvp("freeze", d.freeze));
}

// period_jitter is read last and becomes false when it is missing or not a boolean.
void load(JsonReader& ar, FilmDamage& d, std::uint32_t version) {
  // The record is filled in place under its lock, so a throw halfway releases the mutex but leaves
  // the earlier members already changed. In load_state that does no harm to the caller's State,
  // because it reads into a copy.
  std::lock_guard lock(d.mutex);
  // Although save writes period_jitter ahead of damage_types, it can be left for later here: the
  // reader finds keys by name and not by position.
  ar(make_nvp("enabled", d.enabled), make_nvp("opacity", d.opacity), make_nvp("chromaticity", d.chromaticity),
     make_nvp("total_amount", d.total_amount), make_nvp("period", d.period), make_nvp("length", d.length));
  // Reading goes through read_list with max_damage_types as its bound, whereas save writes the
  // list directly.
  impl::read_list(ar, "damage_types", d.damage_types, impl::max_damage_types);
  if (version >= 2) ar(make_nvp("amount_jitter", d.amount_jitter));
  if (version >= 3) ar(make_nvp("freeze", d.freeze));
  // The fallback assigns false because read_optional leaves the member alone on failure, and d
  // would otherwise keep its earlier setting.
  if (!impl::read_optional(ar, "period_jitter", d.period_jitter)) d.period_jitter = false;
}

template <class Archive, class O>
void overscan_form(Archive& ar, O& o, std::uint32_t version) {
  // Both directions take the lock here, so save and load below must not take it themselves before
  // calling this form.
  std::lock_guard lock(o.mutex);
  ar(make_nvp("enabled", o.enabled), make_nvp("id", o.id), make_nvp("gate_shape_id", o.gate_shape_id),
     make_nvp("scale", o.scale), make_nvp("gate_defocus", o.gate_defocus), make_nvp("exposure", o.exposure),
     make_nvp("static_gate", o.static_gate));
  // Reading accepts only the integers in film_type_options and throws on others; writing ignores
  // the list.
  impl::enumeration(ar, "perforation_mode", o.perforation_mode, film_type_options.values);
  ar(make_nvp("flip", o.flip));
  // All four members joined in the same version, so a version 1 record leaves the zoom, both
  // offsets and the orientation as they were.
  if (version >= 2) {
    ar(make_nvp("lens_zoom", o.lens_zoom), make_nvp("offset_x", o.offset_x), make_nvp("offset_y", o.offset_y));
    impl::enumeration(ar, "film_orientation", o.film_orientation, orientation_options.values);
  }
}
void save(JsonWriter& ar, const Overscan& o, std::uint32_t version) { overscan_form(ar, o, version); }
void load(JsonReader& ar, Overscan& o, std::uint32_t version) { overscan_form(ar, o, version); }

}  // namespace lumidrex::states
