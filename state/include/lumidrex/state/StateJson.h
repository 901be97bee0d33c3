#pragma once
// JSON form of the State and of every look-state record (cereal JSON archives).
//
// A versioned record writes "cereal_class_version" first, at the first object of its type
// in the document only; readers find keys by name and read version-gated keys only when
// the file's version of the record holds them.

#include <cereal/archives/json.hpp>
#include <cereal/types/vector.hpp>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lumidrex/core/Error.h"
#include "lumidrex/state/ClassVersions.h"
#include "lumidrex/state/ProfileList.h"
#include "lumidrex/state/State.h"

CEREAL_CLASS_VERSION(lumidrex::State, lumidrex::states::versions::state)
CEREAL_CLASS_VERSION(lumidrex::states::Input, lumidrex::states::versions::input)
CEREAL_CLASS_VERSION(lumidrex::states::Camera, lumidrex::states::versions::camera)
CEREAL_CLASS_VERSION(lumidrex::states::CAReduction, lumidrex::states::versions::ca_reduction)
CEREAL_CLASS_VERSION(lumidrex::states::WhiteBalance, lumidrex::states::versions::white_balance)
CEREAL_CLASS_VERSION(lumidrex::states::Developer, lumidrex::states::versions::developer)
CEREAL_CLASS_VERSION(lumidrex::states::CLutFile, lumidrex::states::versions::clut_file)
CEREAL_CLASS_VERSION(lumidrex::states::FilmProfile, lumidrex::states::versions::film_profile)
CEREAL_CLASS_VERSION(lumidrex::states::FilmCompression, lumidrex::states::versions::film_compression)
CEREAL_CLASS_VERSION(lumidrex::states::Expand, lumidrex::states::versions::expand)
CEREAL_CLASS_VERSION(lumidrex::states::Cut, lumidrex::states::versions::cut)
CEREAL_CLASS_VERSION(lumidrex::states::Print, lumidrex::states::versions::print)
CEREAL_CLASS_VERSION(lumidrex::states::SplitToning, lumidrex::states::versions::split_toning)
CEREAL_CLASS_VERSION(lumidrex::states::ColorHead, lumidrex::states::versions::color_head)
CEREAL_CLASS_VERSION(lumidrex::states::Halation, lumidrex::states::versions::halation)
CEREAL_CLASS_VERSION(lumidrex::states::Bloom, lumidrex::states::versions::bloom)
CEREAL_CLASS_VERSION(lumidrex::states::Grain, lumidrex::states::versions::grain)
CEREAL_CLASS_VERSION(lumidrex::states::Vignette, lumidrex::states::versions::vignette)
CEREAL_CLASS_VERSION(lumidrex::states::FilmDamage, lumidrex::states::versions::film_damage)
CEREAL_CLASS_VERSION(lumidrex::states::PatchState, lumidrex::states::versions::patch_state)
CEREAL_CLASS_VERSION(lumidrex::states::FilmBreath, lumidrex::states::versions::film_breath)
CEREAL_CLASS_VERSION(lumidrex::states::GateWeave, lumidrex::states::versions::gate_weave)
CEREAL_CLASS_VERSION(lumidrex::states::Overscan, lumidrex::states::versions::overscan)
CEREAL_CLASS_VERSION(lumidrex::states::FalseColors, lumidrex::states::versions::false_colors)
CEREAL_CLASS_VERSION(lumidrex::states::ClippingColors, lumidrex::states::versions::clipping_colors)
CEREAL_CLASS_VERSION(lumidrex::states::Output, lumidrex::states::versions::output)
CEREAL_CLASS_VERSION(lumidrex::states::Export, lumidrex::states::versions::export_options)
CEREAL_CLASS_VERSION(lumidrex::states::detail::ProfileItem<lumidrex::states::Bloom>, lumidrex::states::versions::tool_preset)
CEREAL_CLASS_VERSION(lumidrex::states::detail::ProfileItem<lumidrex::states::FilmBreath>, lumidrex::states::versions::tool_preset)
CEREAL_CLASS_VERSION(lumidrex::states::detail::ProfileItem<lumidrex::states::GateWeave>, lumidrex::states::versions::tool_preset)
CEREAL_CLASS_VERSION(lumidrex::states::detail::ProfileItem<lumidrex::states::Grain>, lumidrex::states::versions::tool_preset)
CEREAL_CLASS_VERSION(lumidrex::states::detail::ProfileItem<lumidrex::states::Halation>, lumidrex::states::versions::tool_preset)
CEREAL_CLASS_VERSION(lumidrex::states::detail::ProfileItem<lumidrex::states::FilmDamage>, lumidrex::states::versions::film_damage_preset)
CEREAL_CLASS_VERSION(lumidrex::states::BloomProfileList, lumidrex::states::versions::tool_preset)
CEREAL_CLASS_VERSION(lumidrex::states::FilmBreathProfileList, lumidrex::states::versions::tool_preset)
CEREAL_CLASS_VERSION(lumidrex::states::GateWeaveProfileList, lumidrex::states::versions::tool_preset)
CEREAL_CLASS_VERSION(lumidrex::states::GrainProfileList, lumidrex::states::versions::tool_preset)
CEREAL_CLASS_VERSION(lumidrex::states::HalationProfileList, lumidrex::states::versions::tool_preset)
CEREAL_CLASS_VERSION(lumidrex::states::FilmDamageProfileList, lumidrex::states::versions::film_damage_preset)

namespace lumidrex {

using JsonWriter = cereal::JSONOutputArchive;
using JsonReader = cereal::JSONInputArchive;

namespace states::impl {
// A read failure under a key: the keys from the document's root down to the value that failed
// ("state.film_damage.damage_types[1].amount") and the failure's own text. Its text names the
// path with what went wrong: a missing key, a value of the wrong JSON type (and the type the key
// must hold), or the cause's own text.
class KeyError : public cereal::Exception {
 public:
  KeyError(std::string path, std::string cause);
  const std::string& path() const { return path_; }
  const std::string& cause() const { return cause_; }

 private:
  std::string path_;
  std::string cause_;
};

// key, then path: "a" and "b.c" give "a.b.c"; a list index "[2]" joins without the dot.
std::string join_key(std::string_view key, std::string_view path);

// Runs read; a cereal::Exception it throws leaves as a KeyError with key at the front of its path.
template <class Read>
void with_key(std::string_view key, Read&& read) {
  try {
    read();
  } catch (const KeyError& e) {
    throw KeyError(join_key(key, e.path()), e.cause());
  } catch (const cereal::Exception& e) {
    throw KeyError(std::string(key), e.what());
  }
}

// A value under a key, written and read as cereal's name-value pair; a failure to read it
// names the key (see KeyError).
// T is a reference for a value that is an lvalue, else the value itself.
template <class T>
struct Keyed {
  const char* name;
  T value;
};
template <class T>
Keyed<T> make_nvp(const char* name, T&& value) {
  return {name, std::forward<T>(value)};
}
// Nothing of its own in the document: the pair inside writes the key.
template <class T>
void prologue(JsonWriter&, const Keyed<T>&) {}
template <class T>
void epilogue(JsonWriter&, const Keyed<T>&) {}
template <class T>
void prologue(JsonReader&, const Keyed<T>&) {}
template <class T>
void epilogue(JsonReader&, const Keyed<T>&) {}
template <class T>
void save(JsonWriter& ar, const Keyed<T>& keyed) {
  ar(cereal::make_nvp(keyed.name, keyed.value));
}
template <class T>
void load(JsonReader& ar, Keyed<T>& keyed) {
  with_key(keyed.name, [&] { ar(cereal::make_nvp(keyed.name, keyed.value)); });
}

// Enters the next value, which must be an object. The archive would read an array in its
// place by position; it is refused as any other non-object is (a KeyError that asks for an
// object).
void start_object(JsonReader& ar);

// Longest record lists read: a list is sized before its elements are read.
inline constexpr std::size_t max_damage_types = 64;
inline constexpr std::size_t max_presets = 4096;

// A record list, read as the archive reads a sequence, but refused (with a text that names
// the limit) when it holds more than max_size records.
template <class T>
void read_list(JsonReader& ar, const char* name, std::vector<T>& list, std::size_t max_size) {
  with_key(name, [&] {
    ar.setNextName(name);
    cereal::size_type size = 0;
    try {
      ar.startNode();
      ar.loadSize(size);
    } catch (const cereal::RapidJSONException&) {
      // Whatever the value is, the key must hold an array.
      throw cereal::RapidJSONException("rapidjson internal assertion failure: IsArray()");
    }
    if (size > max_size) {
      throw cereal::Exception(format_error("The state file's \"%s\" holds %llu records; the limit is %zu", name,
                                           static_cast<unsigned long long>(size), max_size));
    }
    list.resize(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < list.size(); ++i) with_key("[" + std::to_string(i) + "]", [&] { ar(list[i]); });
    ar.finishNode();
  });
}
}  // namespace states::impl

// Records, ranges and the State are objects: see states::impl::start_object.
void prologue(JsonReader& ar, const State&);
void prologue(JsonReader& ar, const RangeValue&);
void prologue(JsonReader& ar, const RangeTriple&);

// Ranges and triples: "value", "min", "max"; the output range is not written.
void save(JsonWriter& ar, const RangeValue& range);
void load(JsonReader& ar, RangeValue& range);
void save(JsonWriter& ar, const RangeTriple& range);
void load(JsonReader& ar, RangeTriple& range);

void save(JsonWriter& ar, const State& state, std::uint32_t version);
void load(JsonReader& ar, State& state, std::uint32_t version);

// Writer settings of the state file: shortest round-trip numbers, indent of four spaces.
JsonWriter::Options state_writer_options();
// Writes the root object with the single member "state". Throws on failure.
void write_state_document(std::ostream& out, const State& state);
// Reads the State from the first member of the root object, whatever its key; values the
// file does not hold keep what they were. Throws cereal::Exception with the reader's text; state
// may then be partly read.
void read_state_document(std::istream& in, State& state);
// Reads value from the member key of the archive's current object, as the root member of a
// preset file. Throws cereal::Exception; a failure inside names its key path (see
// states::impl::KeyError).
template <class T>
void read_member(JsonReader& ar, const char* key, T& value) {
  ar(states::impl::make_nvp(key, value));
}
// Refuses, before parsing, a text that the JSON readers must not see: nesting deeper than 128
// levels, over-long number tokens, zeros with huge exponents or nonzero numbers that a double
// cannot hold (cereal::Exception naming the limit).
void check_state_text(std::string_view text);

namespace states {

void save(JsonWriter& ar, const Cut& cut, std::uint32_t version);
void load(JsonReader& ar, Cut& cut, std::uint32_t version);
// No version in the file; the three path hashes are written, never read.
void save(JsonWriter& ar, const CLutFile& file);
void load(JsonReader& ar, CLutFile& file);

// Every record with a versioned form.
#define LUMIDREX_VERSIONED_RECORDS(X) \
  X(Input) X(Camera) X(Camera::Exposure) X(WhiteBalance) X(CAReduction) X(Developer) X(FilmProfile) \
  X(FilmCompression) X(Expand) X(Print) X(ColorHead) X(ColorHead::Blending) X(SplitToning) X(Grain) \
  X(Halation) X(Bloom) X(Vignette) X(TimeCurve) X(FilmBreath) X(GateWeave) X(PatchState) X(FilmDamage) \
  X(Overscan) X(Output) X(FalseColors) X(ClippingColors) X(Export)

#define LUMIDREX_STATE_JSON(Record)                                 \
  void save(JsonWriter& ar, const Record& record, std::uint32_t version); \
  void load(JsonReader& ar, Record& record, std::uint32_t version);
LUMIDREX_VERSIONED_RECORDS(LUMIDREX_STATE_JSON)
#undef LUMIDREX_STATE_JSON

// Records are objects: see impl::start_object.
#define LUMIDREX_STATE_OBJECT(Record) void prologue(JsonReader& ar, const Record&);
LUMIDREX_STATE_OBJECT(Cut)
LUMIDREX_STATE_OBJECT(CLutFile)
LUMIDREX_VERSIONED_RECORDS(LUMIDREX_STATE_OBJECT)
#undef LUMIDREX_STATE_OBJECT

namespace detail {

template <class T>
void prologue(JsonReader& ar, const ProfileItem<T>&) {
  impl::start_object(ar);
}
template <class Item, const char* Name, const char* Group>
void prologue(JsonReader& ar, const ProfileList<Item, Name, Group>&) {
  impl::start_object(ar);
}

// Preset: "name", "id", "profile". The version is read and not used.
template <class T>
void save(JsonWriter& ar, const ProfileItem<T>& item, std::uint32_t) {
  ar(impl::make_nvp("name", item.name), impl::make_nvp("id", item.id), impl::make_nvp("profile", item.profile));
}
template <class T>
void load(JsonReader& ar, ProfileItem<T>& item, std::uint32_t) {
  ar(impl::make_nvp("name", item.name), impl::make_nvp("id", item.id), impl::make_nvp("profile", item.profile));
}

// Preset list: "name", "group_name", "revision", "default_id", "profiles"; the id index is
// rebuilt after a complete read.
template <class Item, const char* Name, const char* Group>
void save(JsonWriter& ar, const ProfileList<Item, Name, Group>& list, std::uint32_t) {
  ar(impl::make_nvp("name", list.name), impl::make_nvp("group_name", list.group_name),
     impl::make_nvp("revision", list.revision), impl::make_nvp("default_id", list.default_id),
     impl::make_nvp("profiles", list.profiles));
}
template <class Item, const char* Name, const char* Group>
void load(JsonReader& ar, ProfileList<Item, Name, Group>& list, std::uint32_t) {
  ar(impl::make_nvp("name", list.name), impl::make_nvp("group_name", list.group_name),
     impl::make_nvp("revision", list.revision), impl::make_nvp("default_id", list.default_id));
  impl::read_list(ar, "profiles", list.profiles, impl::max_presets);
  list.rebuild_index();
}

}  // namespace detail
}  // namespace states
}  // namespace lumidrex
