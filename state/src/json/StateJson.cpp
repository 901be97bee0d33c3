// Ranged values, the State object and the state document.

#include <sstream>
#include <string>
#include <string_view>

#include "JsonSupport.h"
#include "StateText.h"
// After the archive's header, which sets how rapidjson asserts and parses.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace lumidrex {
using states::impl::make_nvp;

namespace {

template <class Archive, class R>
void range_form(Archive& ar, R& r) {
  ar(make_nvp("value", r.value), make_nvp("min", r.min), make_nvp("max", r.max));
}

template <class Archive, class S>
void state_form(Archive& ar, S& s, std::uint32_t version) {
  ar(make_nvp("enabled", s.enabled), make_nvp("input", s.input), make_nvp("film", s.film),
     make_nvp("expand", s.expand), make_nvp("print_options", s.print_options),
     make_nvp("grain_options", s.grain_options), make_nvp("bloom_options", s.bloom_options),
     make_nvp("halation_options", s.halation_options), make_nvp("vignette_options", s.vignette_options),
     make_nvp("film_breath", s.film_breath), make_nvp("gate_weave", s.gate_weave), make_nvp("output", s.output),
     make_nvp("export_options", s.export_options));
  if (version >= 2) ar(make_nvp("film_compression", s.film_compression));
  if (version >= 6) ar(make_nvp("film_damage", s.film_damage));
  if (version >= 7) ar(make_nvp("overscan", s.overscan));
}

}  // namespace

namespace states::impl {
void start_object(JsonReader& ar) {
  ar.startNode();
  cereal::size_type size = 0;
  try {
    ar.loadSize(size);  // throws unless the value just entered is an array
  } catch (const cereal::RapidJSONException&) {
    return;
  }
  throw cereal::RapidJSONException("rapidjson internal assertion failure: IsObject()");
}
}  // namespace states::impl

void prologue(JsonReader& ar, const State&) { states::impl::start_object(ar); }
void prologue(JsonReader& ar, const RangeValue&) { states::impl::start_object(ar); }
void prologue(JsonReader& ar, const RangeTriple&) { states::impl::start_object(ar); }

namespace states {
#define LUMIDREX_STATE_OBJECT(Record) \
  void prologue(JsonReader& ar, const Record&) { impl::start_object(ar); }
LUMIDREX_STATE_OBJECT(Cut)
LUMIDREX_STATE_OBJECT(CLutFile)
LUMIDREX_VERSIONED_RECORDS(LUMIDREX_STATE_OBJECT)
#undef LUMIDREX_STATE_OBJECT
}  // namespace states

void save(JsonWriter& ar, const RangeValue& r) { range_form(ar, r); }
void load(JsonReader& ar, RangeValue& r) { range_form(ar, r); }
void save(JsonWriter& ar, const RangeTriple& r) { range_form(ar, r); }
void load(JsonReader& ar, RangeTriple& r) { range_form(ar, r); }

void save(JsonWriter& ar, const State& s, std::uint32_t version) { state_form(ar, s, version); }
void load(JsonReader& ar, State& s, std::uint32_t version) { state_form(ar, s, version); }

JsonWriter::Options state_writer_options() {
  return JsonWriter::Options(324, JsonWriter::Options::IndentChar::space, 4);
}

void write_state_document(std::ostream& out, const State& state) {
  {
    JsonWriter ar(out, state_writer_options());
    ar(make_nvp("state", state));
  }
  out.flush();
}

void read_state_document(std::istream& in, State& state) {
  const std::string text = impl::read_state_text(in);
  impl::check_state_text(text);
  // The archive reports text that is not JSON only as a failed assertion; the parser says why.
  {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag>(text.data(), text.size());
    if (document.HasParseError()) {
      throw cereal::Exception(format_error("The state file is not JSON: %s (at byte %zu)",
                                           rapidjson::GetParseError_En(document.GetParseError()),
                                           document.GetErrorOffset()));
    }
  }
  std::istringstream stream(text);
  JsonReader ar(stream);
  ar(state);  // the first member, whatever its key
}

void check_state_text(std::string_view text) { impl::check_state_text(text); }

}  // namespace lumidrex
