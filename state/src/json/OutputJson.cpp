// Output stage, analysis overlays and export choices.

#include "JsonSupport.h"

namespace lumidrex::states {
using impl::make_nvp;

// The false and clipping colours are records that take versions of their own, so a key added
// inside either needs no new step here. A version 2 document leaves o.clipping_colors untouched.
template <class Archive, class O>
void output_form(Archive& ar, O& o, std::uint32_t version) {
  ar(make_nvp("false_colors", o.false_colors), make_nvp("opacity", o.opacity));
  if (version >= 2) ar(make_nvp("space_active", o.space_active));
  if (version >= 3) ar(make_nvp("clipping_colors", o.clipping_colors));
}
void save(JsonWriter& ar, const Output& o, std::uint32_t version) { output_form(ar, o, version); }
void load(JsonReader& ar, Output& o, std::uint32_t version) { output_form(ar, o, version); }

template <class Archive, class F>
void false_colors_form(Archive& ar, F& f, std::uint32_t version) {
  ar(make_nvp("enabled", f.enabled));
  if (version >= 2) ar(make_nvp("scale_enabled", f.scale_enabled));
}
void save(JsonWriter& ar, const FalseColors& f, std::uint32_t version) { false_colors_form(ar, f, version); }
void load(JsonReader& ar, FalseColors& f, std::uint32_t version) { false_colors_form(ar, f, version); }

// The limits are not written.
void save(JsonWriter& ar, const ClippingColors& c, std::uint32_t) { ar(make_nvp("enabled", c.enabled)); }
// As the document has no limits, those in c keep the values they had before the call.
void load(JsonReader& ar, ClippingColors& c, std::uint32_t) { ar(make_nvp("enabled", c.enabled)); }

template <class Archive, class E>
void export_form(Archive& ar, E& e, std::uint32_t version) {
  // Stored as the index 0, 1 or 2, which stands for 17, 33 or 65 points per axis. A document that
  // says 33 is refused.
  impl::enumeration(ar, "options.resolution", e.options.resolution, impl::lut_sizes);
  // The dot is part of each key's name; there is no enclosing object called enabled.
  ar(make_nvp("enabled.grain", e.enabled.grain),
     make_nvp("enabled.bloom", e.enabled.bloom), make_nvp("enabled.halation", e.enabled.halation),
     make_nvp("enabled.vignette", e.enabled.vignette), make_nvp("enabled.auto_expand", e.enabled.auto_expand),
     make_nvp("enabled.film_breath", e.enabled.film_breath), make_nvp("enabled.gate_weave", e.enabled.gate_weave),
     make_nvp("enabled.camera_profile", e.enabled.camera_profile));
  // Version 2 has the same keys as version 1. A version 3 record brings these three flags but
  // leaves e.enabled.overscan as it was.
  if (version >= 3)
    ar(make_nvp("enabled.film_damage", e.enabled.film_damage),
       make_nvp("enabled.film_compression", e.enabled.film_compression),
       make_nvp("enabled.developer", e.enabled.developer));
  if (version >= 4) ar(make_nvp("enabled.overscan", e.enabled.overscan));
}
void save(JsonWriter& ar, const Export& e, std::uint32_t version) { export_form(ar, e, version); }
void load(JsonReader& ar, Export& e, std::uint32_t version) { export_form(ar, e, version); }

}  // namespace lumidrex::states
