// Ranged values, the State object and the state document.

#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "JsonSupport.h"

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

// Deepest nesting of objects and arrays the reader takes; a real state file needs 6.
constexpr int max_nesting = 128;

}  // namespace

bool nests_too_deep(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '{' || c == '[') {
      if (++depth > max_nesting) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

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
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (nests_too_deep(text)) throw cereal::RapidJSONException("rapidjson internal assertion failure: IsObject()");
  std::istringstream stream(text);
  JsonReader ar(stream);
  ar(state);  // the first member, whatever its key
}

}  // namespace lumidrex
