// Film profile, film compression, expand and the print stage.

#include "JsonSupport.h"

namespace lumidrex::states {
using impl::make_nvp;

// The limits travel with the value, so reading replaces min and max too; the scale of Grain, by
// contrast, keeps its default limits.
template <class Archive, class C>
void cut_form(Archive& ar, C& cut) {
  ar(make_nvp("value", cut.value), make_nvp("min", cut.min), make_nvp("max", cut.max));
}
// The unnamed third parameter is what makes cereal treat this as a versioned record; without it no
// class version would be stored for it.
void save(JsonWriter& ar, const Cut& cut, std::uint32_t) { cut_form(ar, cut); }
void load(JsonReader& ar, Cut& cut, std::uint32_t) { cut_form(ar, cut); }

template <class Archive, class F>
void film_profile_form(Archive& ar, F& f, std::uint32_t version) {
  ar(make_nvp("enabled", f.enabled), make_nvp("iso_index", f.iso_index),
     make_nvp("compression_impact", f.compression_impact), make_nvp("compression_enabled", f.compression_enabled),
     make_nvp("profile", f.profile));
  // A version 1 record ends before this key, and reading one leaves f.compensate_paper as it was.
  if (version >= 2) ar(make_nvp("compensate_paper", f.compensate_paper));
}
void save(JsonWriter& ar, const FilmProfile& f, std::uint32_t version) { film_profile_form(ar, f, version); }
void load(JsonReader& ar, FilmProfile& f, std::uint32_t version) { film_profile_form(ar, f, version); }

template <class Archive, class F>
void film_compression_form(Archive& ar, F& f) {
  ar(make_nvp("enabled", f.enabled), make_nvp("impact", f.impact), make_nvp("white_point", f.white_point),
     make_nvp("range", f.range), make_nvp("color_density", f.color_density));
}
void save(JsonWriter& ar, const FilmCompression& f, std::uint32_t) { film_compression_form(ar, f); }
void load(JsonReader& ar, FilmCompression& f, std::uint32_t) { film_compression_form(ar, f); }

// Two layouts meet here: value.mode and value.impact are flat keys with a dot in their names,
// while clipping is a real object holding low and high. Nesting the first two as well would make
// existing documents unreadable.
template <class Archive, class E>
void expand_form(Archive& ar, E& e) {
  ar(make_nvp("enabled", e.enabled), make_nvp("auto_enabled", e.auto_enabled), make_nvp("blacks", e.blacks),
     make_nvp("whites", e.whites));
  // The list matters on reading only, where an integer outside it throws before the mode is
  // changed.
  impl::enumeration(ar, "value.mode", e.value.mode, impl::blending_modes);
  ar(make_nvp("value.impact", e.value.impact));
  impl::object(ar, "clipping", [&] { ar(make_nvp("low", e.clipping.low), make_nvp("high", e.clipping.high)); });
}
void save(JsonWriter& ar, const Expand& e, std::uint32_t) { expand_form(ar, e); }
void load(JsonReader& ar, Expand& e, std::uint32_t) { expand_form(ar, e); }

// Version 2 adds cineon_print_space, 3 adds print_media and 4 adds toning. The tests are
// cumulative, so a version 3 record supplies the first two and leaves p.toning untouched. A
// further key belongs at the end, behind a test for a higher version.
template <class Archive, class P>
void print_form(Archive& ar, P& p, std::uint32_t version) {
  ar(make_nvp("enabled", p.enabled), make_nvp("print_density", p.print_density), make_nvp("exposure", p.exposure),
     make_nvp("tonal_contrast", p.tonal_contrast), make_nvp("color_density", p.color_density),
     make_nvp("saturation", p.saturation), make_nvp("print_film_emulation", p.print_film_emulation));
  // The stored numbers are 100 and 200 and not positions in a list, so a 0 or 1 is refused on
  // reading.
  impl::enumeration(ar, "print_model", p.print_model, impl::print_models);
  ar(make_nvp("color_head", p.color_head));
  if (version >= 2) ar(make_nvp("cineon_print_space", p.cineon_print_space));
  if (version >= 3) ar(make_nvp("print_media", p.print_media));
  if (version >= 4) ar(make_nvp("toning", p.toning));
}
void save(JsonWriter& ar, const Print& p, std::uint32_t version) { print_form(ar, p, version); }
void load(JsonReader& ar, Print& p, std::uint32_t version) { print_form(ar, p, version); }

// The blending member is a record with its own save and load, so its mode is checked there and not
// in this form.
template <class Archive, class H>
void color_head_form(Archive& ar, H& h) {
  ar(make_nvp("enabled", h.enabled), make_nvp("yellow", h.yellow), make_nvp("magenta", h.magenta),
     make_nvp("cyan", h.cyan), make_nvp("preserve_exposure", h.preserve_exposure), make_nvp("blending", h.blending),
     make_nvp("preserve_density", h.preserve_density), make_nvp("colors_gang", h.colors_gang));
}
void save(JsonWriter& ar, const ColorHead& h, std::uint32_t) { color_head_form(ar, h); }
void load(JsonReader& ar, ColorHead& h, std::uint32_t) { color_head_form(ar, h); }

template <class Archive, class B>
void blending_form(Archive& ar, B& b) {
  impl::enumeration(ar, "mode", b.mode, impl::blending_modes);
  ar(make_nvp("opacity", b.opacity));
}
void save(JsonWriter& ar, const ColorHead::Blending& b, std::uint32_t) { blending_form(ar, b); }
void load(JsonReader& ar, ColorHead::Blending& b, std::uint32_t) { blending_form(ar, b); }

// There are no version steps here: all four keys have to be present when the record is read, and a
// missing one throws.
template <class Archive, class T>
void toning_form(Archive& ar, T& t) {
  ar(make_nvp("enabled", t.enabled), make_nvp("shadows", t.shadows), make_nvp("midtones", t.midtones),
     make_nvp("highlights", t.highlights));
}
void save(JsonWriter& ar, const SplitToning& t, std::uint32_t) { toning_form(ar, t); }
void load(JsonReader& ar, SplitToning& t, std::uint32_t) { toning_form(ar, t); }

}  // namespace lumidrex::states
