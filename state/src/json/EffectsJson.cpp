// Grain, halation, bloom and vignette.

#include "JsonSupport.h"

namespace lumidrex::states {
using impl::make_nvp;
using impl::object;

namespace {

// Archive and M are deduced together, a const record with the writer and a mutable one with the
// reader, so a single list of keys serves both directions.
template <class Archive, class M>
void mask_view(Archive& ar, M& m) {
  object(ar, "mask_view", [&] { ar(make_nvp("mode", m.mode), make_nvp("level", m.level)); });
}

// Holds the keys found in each Grain version. The scale is left to save and load because they
// treat it differently: the writer passes the whole field, the reader keeps its value alone.
template <class Archive, class G>
void grain_tail(Archive& ar, G& g) {
  ar(make_nvp("enabled", g.enabled));
  object(ar, "canvas_size",
         [&] { ar(make_nvp("width", g.canvas_size.width), make_nvp("height", g.canvas_size.height)); });
  ar(make_nvp("amount", g.amount), make_nvp("shadows", g.shadows), make_nvp("midtones", g.midtones),
     make_nvp("highlights", g.highlights), make_nvp("color", g.color), make_nvp("cluster_size", g.cluster_size),
     make_nvp("rotation", g.rotation), make_nvp("is_colored", g.is_colored),
     make_nvp("is_clustered", g.is_clustered));
}

}  // namespace

void save(JsonWriter& ar, const Grain& g, std::uint32_t version) {
  ar(make_nvp("scale", g.scale));
  grain_tail(ar, g);
  // Each version test must match the one in load. A key written without a test of its own would
  // make the reader throw on documents that predate it.
  if (version >= 2) {
    ar(make_nvp("resolution_factor", g.resolution_factor));
    impl::enumeration(ar, "resolution_type", g.resolution_type, impl::grain_stocks);
  }
  if (version >= 3) impl::enumeration(ar, "type", g.type, impl::grain_types);
}

// Starts from the defaults; of scale and resolution_factor only the value is taken.
void load(JsonReader& ar, Grain& g, std::uint32_t version) {
  // Members newer than the document end up at Grain's defaults and not at what g held before: a
  // version 1 record gives default resolution_factor, resolution_type and type.
  g = Grain{};
  RangeValue range;
  ar(make_nvp("scale", range));
  g.scale.value = range.value;
  grain_tail(ar, g);
  if (version >= 2) {
    ar(make_nvp("resolution_factor", range));
    g.resolution_factor.value = range.value;
    impl::enumeration(ar, "resolution_type", g.resolution_type, impl::grain_stocks);
  }
  // The list holds 0 and 1, so a 2 in the document throws before g.type is assigned.
  if (version >= 3) impl::enumeration(ar, "type", g.type, impl::grain_types);
}

template <class Archive, class H>
void halation_form(Archive& ar, H& h, std::uint32_t version) {
  ar(make_nvp("enabled", h.enabled), make_nvp("basic_size", h.basic_size));
  mask_view(ar, h.mask_view);
  object(ar, "exposure", [&] {
    ar(make_nvp("threshold", h.exposure.threshold), make_nvp("low", h.exposure.low),
       make_nvp("high", h.exposure.high));
  });
  ar(make_nvp("local_diffusion", h.local_diffusion), make_nvp("hue", h.hue), make_nvp("power", h.power),
     make_nvp("blue_compensation", h.blue_compensation), make_nvp("global_diffusion", h.global_diffusion),
     make_nvp("opacity", h.opacity));
  // Unlike Grain, the record is not reset before reading. A version 1 document has no such key,
  // and h.smoothness keeps the value it had before the call.
  if (version >= 2) ar(make_nvp("smoothness", h.smoothness));
}
void save(JsonWriter& ar, const Halation& h, std::uint32_t version) { halation_form(ar, h, version); }
void load(JsonReader& ar, Halation& h, std::uint32_t version) { halation_form(ar, h, version); }

template <class Archive, class B>
void bloom_form(Archive& ar, B& b) {
  ar(make_nvp("enabled", b.enabled));
  mask_view(ar, b.mask_view);
  ar(make_nvp("basic_size", b.basic_size), make_nvp("lights_mask_level", b.lights_mask_level));
  object(ar, "edges_mask", [&] {
    ar(make_nvp("edge_radius", b.edges_mask.edge_radius), make_nvp("edge_width", b.edges_mask.edge_width),
       make_nvp("edge_strength", b.edges_mask.edge_strength),
       make_nvp("details_radius", b.edges_mask.details_radius));
  });
  object(ar, "bloom", [&] {
    // The nesting is part of the format: min is found under bloom, then thresholds, while
    // diffusion_amount sits one level up, beside thresholds.
    object(ar, "thresholds", [&] {
      ar(make_nvp("upper_value", b.bloom.thresholds.upper_value), make_nvp("min", b.bloom.thresholds.min),
         make_nvp("max", b.bloom.thresholds.max));
    });
    ar(make_nvp("diffusion_amount", b.bloom.diffusion_amount),
       make_nvp("brightness_amplify", b.bloom.brightness_amplify));
    object(ar, "inverse_mask", [&] { ar(make_nvp("edge_radius", b.bloom.inverse_mask.edge_radius)); });
  });
  ar(make_nvp("falloff", b.falloff), make_nvp("saturation", b.saturation), make_nvp("impact", b.impact));
}
// Bloom has a single layout, so the version goes unused. A new key would need it handed on to
// bloom_form, as halation_form does, for older documents to keep loading.
void save(JsonWriter& ar, const Bloom& b, std::uint32_t) { bloom_form(ar, b); }
void load(JsonReader& ar, Bloom& b, std::uint32_t) { bloom_form(ar, b); }

// The gradient pair and the position's point are written without keys (value0, value1).
template <class Archive, class V>
void vignette_form(Archive& ar, V& v) {
  ar(make_nvp("enabled", v.enabled));
  mask_view(ar, v.mask_view);
  // With no keys to look up, the order of the arguments alone ties each number to its member.
  // Swapping them would still load, but with the two ends exchanged.
  object(ar, "gradient", [&] { ar(v.gradient.first, v.gradient.second); });
  ar(make_nvp("exposure", v.exposure));
  object(ar, "position", [&] {
    // The point has an object to itself, so its unnamed numbers count from value0 there and stay
    // apart from in_progress.
    object(ar, "coord", [&] { ar(v.position.coord(0), v.position.coord(1)); });
    ar(make_nvp("in_progress", v.position.in_progress));
  });
  ar(make_nvp("ratio", v.ratio), make_nvp("opacity", v.opacity));
}
void save(JsonWriter& ar, const Vignette& v, std::uint32_t) { vignette_form(ar, v); }
void load(JsonReader& ar, Vignette& v, std::uint32_t) { vignette_form(ar, v); }

}  // namespace lumidrex::states
