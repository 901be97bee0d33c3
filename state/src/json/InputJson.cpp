// Input, camera, white balance, defringe, developer and profile references.

#include "JsonSupport.h"
#include "lumidrex/core/Hash.h"

namespace lumidrex::states {
using impl::make_nvp;

// The last three keys are hashes worked out from the paths at the moment of writing, and load does
// not read them back. The record takes no version, so a key added later has to be optional on
// reading, as the paths are in load.
void save(JsonWriter& ar, const CLutFile& f) {
  ar(make_nvp("id", f.id), make_nvp("is_exist", f.is_exist), make_nvp("normalize", f.normalize),
     make_nvp("id_hash", f.id_hash), make_nvp("local_path", f.local_path),
     make_nvp("cache_dir_path", f.cache_dir_path), make_nvp("storage_dir_path", f.storage_dir_path),
     make_nvp("path_hash", fnv1a64(f.local_path)), make_nvp("cache_dir_hash", fnv1a64(f.cache_dir_path)),
     make_nvp("storage_dir_hash", fnv1a64(f.storage_dir_path)));
}

// The first four keys are required. The id_hash is taken as stored and is not worked out again
// from id.
void load(JsonReader& ar, CLutFile& f) {
  ar(make_nvp("id", f.id), make_nvp("is_exist", f.is_exist), make_nvp("normalize", f.normalize),
     make_nvp("id_hash", f.id_hash));
  // Each path is tried by itself: a document that has only cache_dir_path sets that one and leaves
  // the other two as they were. A path that is not a string counts as missing.
  impl::read_optional(ar, "local_path", f.local_path);
  impl::read_optional(ar, "cache_dir_path", f.cache_dir_path);
  impl::read_optional(ar, "storage_dir_path", f.storage_dir_path);
}

// Writing and reading are spelled out separately because the space members need converting. The
// type goes out as a 32-bit integer and the three integer flags as booleans, so a flag of 5 is
// written as true and comes back as 1.
void save(JsonWriter& ar, const Input& in, std::uint32_t version) {
  ar(make_nvp("enabled", in.enabled), make_nvp("space.type", static_cast<std::int32_t>(in.space.type)),
     make_nvp("space.id", in.space.id), make_nvp("space.name", in.space.name),
     make_nvp("space.expandable", in.space.expandable != 0),
     make_nvp("space.transform_func.is_identity", in.space.transform_func.is_identity != 0),
     make_nvp("space.transform_lut.is_identity", in.space.transform_lut.is_identity != 0),
     make_nvp("camera", in.camera), make_nvp("ca_reduction", in.ca_reduction));
  if (version >= 2) ar(make_nvp("wb", in.wb));
  if (version >= 3) ar(make_nvp("precision_half", in.precision_half));
  if (version >= 4) ar(make_nvp("space_active", in.space_active));
  // No keys join at versions 5 to 7, so a version 7 record has the same keys as a version 4 one.
  if (version >= 8) ar(make_nvp("developer", in.developer));
}

void load(JsonReader& ar, Input& in, std::uint32_t version) {
  // The number is checked as a plain integer and cast to the enum only once it is known to be
  // listed; otherwise the read throws and in.space.type keeps its value.
  std::int32_t type = 0;
  ar(make_nvp("enabled", in.enabled));
  impl::enumeration(ar, "space.type", type, impl::stream_space_types);
  in.space.type = static_cast<QVRT_StreamSpace_Type>(type);
  // In load_state the id is what counts, as the whole space is replaced afterwards with the entry
  // the colour-space list gives for it.
  ar(make_nvp("space.id", in.space.id), make_nvp("space.name", in.space.name));
  in.space.expandable = impl::read_flag(ar, "space.expandable") ? 1 : 0;
  in.space.transform_func.is_identity = impl::read_flag(ar, "space.transform_func.is_identity") ? 1 : 0;
  in.space.transform_lut.is_identity = impl::read_flag(ar, "space.transform_lut.is_identity") ? 1 : 0;
  ar(make_nvp("camera", in.camera), make_nvp("ca_reduction", in.ca_reduction));
  // Members above the document's version keep what they held: a version 3 record leaves
  // space_active and developer alone.
  if (version >= 2) ar(make_nvp("wb", in.wb));
  if (version >= 3) ar(make_nvp("precision_half", in.precision_half));
  if (version >= 4) ar(make_nvp("space_active", in.space_active));
  if (version >= 8) ar(make_nvp("developer", in.developer));
}

void save(JsonWriter& ar, const Camera& c, std::uint32_t) {
  ar(make_nvp("enabled", c.enabled), make_nvp("profile", c.profile), make_nvp("exposure", c.exposure));
}
// The keys are listed once for each direction here, so one added to save has to be added to load
// as well.
void load(JsonReader& ar, Camera& c, std::uint32_t) {
  ar(make_nvp("enabled", c.enabled), make_nvp("profile", c.profile), make_nvp("exposure", c.exposure));
}

template <class Archive, class E>
void exposure_form(Archive& ar, E& e) {
  ar(make_nvp("enabled", e.enabled), make_nvp("compensation", e.compensation), make_nvp("min", e.min),
     make_nvp("max", e.max), make_nvp("delim", e.delim));
}
void save(JsonWriter& ar, const Camera::Exposure& e, std::uint32_t) { exposure_form(ar, e); }
void load(JsonReader& ar, Camera::Exposure& e, std::uint32_t) { exposure_form(ar, e); }

template <class Archive, class W>
void white_balance_form(Archive& ar, W& wb) {
  ar(make_nvp("temperature", wb.temperature), make_nvp("tint", wb.tint));
}
void save(JsonWriter& ar, const WhiteBalance& wb, std::uint32_t) { white_balance_form(ar, wb); }
void load(JsonReader& ar, WhiteBalance& wb, std::uint32_t) { white_balance_form(ar, wb); }

template <class Archive, class C>
void ca_reduction_form(Archive& ar, C& ca) {
  ar(make_nvp("enabled", ca.enabled), make_nvp("basic_size", ca.basic_size), make_nvp("amount", ca.amount),
     make_nvp("details", ca.details));
}
void save(JsonWriter& ar, const CAReduction& ca, std::uint32_t) { ca_reduction_form(ar, ca); }
void load(JsonReader& ar, CAReduction& ca, std::uint32_t) { ca_reduction_form(ar, ca); }

// Versions 0 and 1 carried the build flag under "include".
template <class Archive, class D>
void developer_form(Archive& ar, D& d, std::uint32_t version) {
  // A version 1 document must have this key, while from version 2 on it is skipped and d.include
  // keeps its value. The writer goes through the same test.
  if (version < 2) ar(make_nvp("include", d.include));
  ar(make_nvp("enabled", d.enabled), make_nvp("contrast", d.contrast), make_nvp("midtone_point", d.midtone_point),
     make_nvp("color_contrast", d.color_contrast), make_nvp("color_boost", d.color_boost));
}
void save(JsonWriter& ar, const Developer& d, std::uint32_t version) { developer_form(ar, d, version); }
void load(JsonReader& ar, Developer& d, std::uint32_t version) { developer_form(ar, d, version); }

}  // namespace lumidrex::states
