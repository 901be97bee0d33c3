// Ranged values, the State object and the state document.

#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "JsonSupport.h"
#include "StateText.h"
// After the archive's header, which sets how rapidjson asserts and parses.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace lumidrex {
using states::impl::make_nvp;

namespace {

// Serves both directions: R is deduced as const for save and as mutable for load, so the two
// cannot drift apart in names or order.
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
  // The version gates the later keys in both directions. A version 6 document carries
  // film_compression and film_damage but no overscan, so loading leaves s.overscan as the caller
  // had it; asking for it anyway would fail on a missing key.
  if (version >= 2) ar(make_nvp("film_compression", s.film_compression));
  if (version >= 6) ar(make_nvp("film_damage", s.film_damage));
  if (version >= 7) ar(make_nvp("overscan", s.overscan));
}

}  // namespace

namespace states::impl {
namespace {

// The two prefixes and the suffix must match the thrown texts character for character. If one
// differs, describe falls back to its general "cannot be read" message.
constexpr std::string_view assertion_prefix = "rapidjson internal assertion failure: ";
constexpr std::string_view missing_prefix = "JSON Parsing failed - provided NVP (";
constexpr std::string_view missing_suffix = ") not found";
constexpr std::string_view class_version_key = "cereal_class_version";
constexpr std::string_view own_prefix = "Lumidrex error: ";  // of format_error

// The JSON type that a failed check of the parser's value asked for, or "".
std::string_view type_asked_for(std::string_view assertion) {
  static constexpr struct {
    std::string_view assertion;
    std::string_view type;
  } types[] = {
      {"IsObject()", "an object"},
      {"IsArray()", "an array"},
      {"IsBool()", "a boolean"},
      {"IsNumber()", "a number"},
      {"IsString()", "a string"},
      {"data_.f.flags & kIntFlag", "an integer that fits 32 bits"},
      {"data_.f.flags & kUintFlag", "an unsigned integer that fits 32 bits"},
      {"data_.f.flags & kInt64Flag", "an integer that fits 64 bits"},
      {"data_.f.flags & kUint64Flag", "an unsigned integer that fits 64 bits"},
  };
  for (const auto& t : types) {
    if (t.assertion == assertion) return t.type;
  }
  return {};
}

// path with key at its end, unless it ends with that key already.
std::string ending_with(const std::string& path, std::string_view key) {
  // Keeps a key from appearing twice: "state.film" with "film" stays as it is, while "state" with
  // "film" becomes "state.film".
  const auto dot = path.rfind('.');
  const std::string_view last = dot == std::string::npos ? std::string_view(path) : std::string_view(path).substr(dot + 1);
  return last == key ? path : join_key(path, key);
}

// Picks the message by the form of cause, from the specific to the general: a missing key, a wrong
// type, a text of this reader, then cause quoted as it stands. An assertion without a known type
// drops through to the last.
std::string describe(const std::string& path, std::string_view cause) {
  if (cause.starts_with(missing_prefix) && cause.ends_with(missing_suffix)) {
    // The prefix holds no ')' and the suffix starts with one, so they cannot overlap and the
    // length cannot wrap below zero.
    const auto key = cause.substr(missing_prefix.size(), cause.size() - missing_prefix.size() - missing_suffix.size());
    return format_error("The state file's \"%s\" is missing", ending_with(path, key).c_str());
  }
  if (cause.starts_with(assertion_prefix)) {
    const auto assertion = cause.substr(assertion_prefix.size());
    const auto type = type_asked_for(assertion);
    if (!type.empty()) {
      // Only the archive's class version is read as an unsigned 32-bit integer, under its own key.
      const std::string where =
          assertion.ends_with("kUintFlag") ? ending_with(path, class_version_key) : path;
      return format_error("The state file's \"%s\" must be %.*s", where.c_str(), static_cast<int>(type.size()),
                          type.data());
    }
  }
  // Texts of this reader name their key already.
  if (cause.starts_with(own_prefix)) return std::string(cause);
  return format_error("The state file's \"%s\" cannot be read: %.*s", path.c_str(), static_cast<int>(cause.size()),
                      cause.data());
}

}  // namespace

// The base class is initialised before the members, so describe reads path and cause before they
// are moved from.
KeyError::KeyError(std::string path, std::string cause)
    : cereal::Exception(describe(path, cause)), path_(std::move(path)), cause_(std::move(cause)) {}

// Gives "film.id" for "film" and "id", "luts[0]" for "luts" and "[0]", and key alone for an empty
// path.
std::string join_key(std::string_view key, std::string_view path) {
  std::string joined(key);
  if (!path.empty() && path.front() != '[') joined += '.';
  joined += path;
  return joined;
}

// Enters the next value and refuses an array, which the archive would open as readily as an
// object. The test is inverted: loadSize throws for a non-array, so the caught exception is the
// good case and a normal return is the failure.
void start_object(JsonReader& ar) {
  ar.startNode();
  cereal::size_type size = 0;
  try {
    ar.loadSize(size);  // throws unless the value just entered is an array
  } catch (const cereal::RapidJSONException&) {
    return;
  }
  // Worded like a RapidJSON assertion so that describe turns it into "must be an object".
  throw cereal::RapidJSONException("rapidjson internal assertion failure: IsObject()");
}
}  // namespace states::impl

// As plain functions, these win overload resolution over cereal's prologue template.
void prologue(JsonReader& ar, const State&) { states::impl::start_object(ar); }
void prologue(JsonReader& ar, const RangeValue&) { states::impl::start_object(ar); }
void prologue(JsonReader& ar, const RangeTriple&) { states::impl::start_object(ar); }

namespace states {
// Expanded inside namespace states so that argument-dependent lookup finds the overloads for
// record types of that namespace.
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

// The first argument caps the decimal places written; a low cap would cut digits off small values.
JsonWriter::Options state_writer_options() {
  return JsonWriter::Options(324, JsonWriter::Options::IndentChar::space, 4);
}

void write_state_document(std::ostream& out, const State& state) {
  {
    // The archive writes its closing brace in its destructor, so the inner block must end before
    // the flush.
    JsonWriter ar(out, state_writer_options());
    ar(make_nvp("state", state));
  }
  out.flush();
}

void read_state_document(std::istream& in, State& state) {
  // Held as a string because the text is scanned once and parsed twice, which a stream read
  // directly would not allow.
  const std::string text = impl::read_state_text(in);
  impl::check_state_text(text);
  // The archive reports text that is not JSON only as a failed assertion; the parser says why.
  {
    rapidjson::Document document;
    // This parse serves only to report errors with a reason and a byte offset; its document is
    // discarded. The flags admit NaN and infinity literals.
    document.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag>(text.data(), text.size());
    if (document.HasParseError()) {
      throw cereal::Exception(format_error("The state file is not JSON: %s (at byte %zu)",
                                           rapidjson::GetParseError_En(document.GetParseError()),
                                           document.GetErrorOffset()));
    }
    // Refuses {}, [] and bare values such as 5, which have no first member or element to load the
    // state from.
    if (!(document.IsObject() && document.MemberCount() > 0) && !(document.IsArray() && !document.Empty())) {
      throw cereal::Exception(format_error("The state file's root must be an object that holds the state"));
    }
  }
  std::istringstream stream(text);
  JsonReader ar(stream);
  // The first member, whatever its key (the first element of a root array).
  const char* key = ar.getNodeName();
  // The state is passed without a name, so the archive reads the node it stands on instead of
  // searching for "state". An array element has no name, hence the null check.
  states::impl::with_key(key ? key : "[0]", [&] { ar(state); });
}

void check_state_text(std::string_view text) { impl::check_state_text(text); }

}  // namespace lumidrex
