// What the state reader refuses before it parses, and the forms it refuses while reading.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "StateJsonSupport.h"

namespace lumidrex {
namespace {

// The golden text with the print exposure written as the given number token.
std::string with_exposure(const std::string& token) {
  json j = golden_json();
  j["state"]["print_options"]["exposure"] = "@number@";
  std::string text = dump(j);
  text.replace(text.find("\"@number@\""), 10, token);
  return text;
}

TEST(StateJsonLimits, ArraysWhereObjectsAreNeededNameTheKeyAndTheObjectExpected) {
  const struct {
    const char* name;
    std::function<void(json&)> edit;
    const char* key;
  } cases[] = {
      {"record", [](json& j) { j["state"]["input"] = json::array(); }, "state.input"},
      {"record of values", [](json& j) { j["state"]["print_options"]["color_head"] = json::array({true, 1, 2}); },
       "state.print_options.color_head"},
      {"range in a list element", [](json& j) { j["state"]["film_damage"]["damage_types"][0]["amount"] = {1, 2, 3}; },
       "state.film_damage.damage_types[0].amount"},
      {"range", [](json& j) { j["state"]["output"]["opacity"] = {100.0, 0.0, 100.0}; }, "state.output.opacity"},
      {"cut", [](json& j) { j["state"]["expand"]["blacks"] = json::array(); }, "state.expand.blacks"},
      {"profile reference", [](json& j) { j["state"]["film"]["profile"] = json::array({"id"}); },
       "state.film.profile"},
      {"unnamed object", [](json& j) { j["state"]["grain_options"]["canvas_size"] = {4096.0, 2160.0}; },
       "state.grain_options.canvas_size"},
      {"point", [](json& j) { j["state"]["vignette_options"]["position"]["coord"] = {0.25, -0.5}; },
       "state.vignette_options.position.coord"},
      {"state", [](json& j) { j["state"] = json::array({true}); }, "state"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json j = golden_json();
    c.edit(j);
    EXPECT_EQ(read_error(dump(j)), std::string("Lumidrex error: The state file's \"") + c.key + "\" must be an object");
  }
}

TEST(StateJsonLimits, NestingBeyondTheCapIsRefusedWithATextThatNamesIt) {
  const std::string text = "Lumidrex error: The state file nests objects and arrays deeper than 128 levels";
  EXPECT_EQ(read_error(std::string(100000, '[') + std::string(100000, ']')), text);
  // An unknown member is skipped whatever it holds, up to the cap: "state" is level 2.
  const auto nested = [](int levels) {
    json j = golden_json();
    j["state"]["unknown"] = "@nested@";
    std::string t = dump(j);
    t.replace(t.find("\"@nested@\""), 10, std::string(levels, '[') + std::string(levels, ']'));
    return t;
  };
  EXPECT_EQ(read_error(nested(126)), "");
  EXPECT_EQ(read_error(nested(127)), text);
}

TEST(StateJsonLimits, NumbersTheWriterNeverWritesAreRefused) {
  // Reproducers of the parser's faults: a 235-digit number read past a table and loaded as
  // infinity; zeros with large exponents loaded as -0.0 or as other numbers.
  const std::string long_text = "Lumidrex error: The state file holds a number of 235 characters; the limit is 32";
  EXPECT_EQ(read_error(with_exposure(std::string(235, '1'))), long_text);
  EXPECT_EQ(read_error(with_exposure("0." + std::string(400, '0'))),
            "Lumidrex error: The state file holds a number of 402 characters; the limit is 32");
  for (const std::string zero : {"0E-224", "0E224", "-0e-300", "0e-23", "0.0e-22", "0.000000000000000000000000e0",
                                 "0.00000000000000000000000", "0e+50"}) {
    EXPECT_EQ(read_error(with_exposure(zero)),
              "Lumidrex error: The state file holds the zero " + zero + " with a decimal exponent beyond 22")
        << zero;
  }
  // Zeros the parser reads right, and the writer's longest forms, still load.
  for (const std::string zero : {"0", "-0.0", "0e-22", "0E22", "0.00e-20", "0.0000000000000000000000"}) {
    EXPECT_EQ(read(with_exposure(zero)).print_options.exposure, 0.0f) << zero;
  }
  EXPECT_EQ(read(with_exposure("-0.0000012345678239087202")).print_options.exposure, -1.2345678e-6f);
  EXPECT_EQ(read(with_exposure("-1.401298464324817e-45")).print_options.exposure, -1.4e-45f);
  EXPECT_EQ(read(with_exposure("-3.4028234663852886e38")).print_options.exposure, -3.4028234663852886e38f);
}

// A number as the archive reads it, after the checks of the text: the member "x" as a double.
double read_number(const std::string& token) {
  const std::string text = "{\"x\": " + token + "}";
  check_state_text(text);
  std::istringstream in(text);
  JsonReader ar(in);
  double value = 0;
  ar(cereal::make_nvp("x", value));
  return value;
}

TEST(StateJsonLimits, NumbersPastEitherEndOfTheDoubleRangeAreRefused) {
  // Long mantissas whose exponent lies beyond a double's read past the parser's table of powers
  // (or came out as NaN or other numbers); a nonzero number that would read as zero or infinity
  // is refused. Values read: Python's float().
  const double refused = -1;
  const struct {
    const char* token;
    double value;
  } cases[] = {
      {"-180.00010000000000032464e-335", refused},
      {"1.2345678901234567890123e-330", refused},
      {"0.0000000000000000000000001e-300", refused},  // 1e-325: the point's zeros shift the exponent
      {"-4.9406564584124654e-325", refused},
      {"2.4703282292062327208828439e-324", refused},  // just below half the smallest double
      {"2.4703282292062327208828440e-324", 5e-324},   // just above it
      {"9.99999999999999999999999e-324", 1e-323},
      {"0.00000000000000000000001e-300", 1e-323},
      {"4.9406564584124654e-324", 5e-324},
      {"-2.22507385850720113605741e-308", -2.2250738585072014e-308},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"-1797693134862315708145e287", -1.7976931348623157e308},
      {"1.79769313486231580793728971e308", 1.7976931348623157e308},  // just below the rounding to infinity
      {"1.79769313486231580793728972e308", refused},                 // just above it
      {"1.8e308", refused},
      {"-99999999999999999999e289", refused},
      {"0.000000000000000000001e330", refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    if (c.value == refused) {
      EXPECT_EQ(read_error(with_exposure(c.token)), std::string("Lumidrex error: The state file holds the number ") +
                                                        c.token + ", which lies outside the range of a double");
    } else {
      EXPECT_EQ(read_error(with_exposure(c.token)), "");
      EXPECT_EQ(read_number(c.token), c.value);
    }
  }
  // The file of the report, and the bare number.
  for (const std::string text : {R"({"value0": {"x": -180.00010000000000032464e-335}})",
                                 "-180.00010000000000032464e-335"}) {
    EXPECT_EQ(read_error(text), "Lumidrex error: The state file holds the number -180.00010000000000032464e-335, "
                                "which lies outside the range of a double");
  }
}

TEST(StateJsonLimits, DigitsThatRoundThe64BitSignificandOverAreRefused) {
  // Reproducers: the reader keeps 20 significant digits and rounds up on the 21st, so 2^64 - 1
  // followed by a digit of 5 or more wrapped to a significand of 0.
  for (const std::string token : {"184467440737095516155", "-1844674407370955161.59", "184467440737095516159e-30",
                                  "0.00184467440737095516157", "18446744073709551615.5E2"}) {
    EXPECT_EQ(read_error(with_exposure(token)),
              "Lumidrex error: The state file holds the number " + token +
                  ", whose digits exceed the 64-bit significand of the reader")
        << token;
  }
  // Neighbours that the reader rounds right still load (values: Python's float, then float32).
  const struct {
    const char* token;
    float value;
  } loaded[] = {
      {"18446744073709551615", 1.8446744073709552e19f},
      {"184467440737095516154", 1.844674407370955e20f},
      {"1844674407370955161500", 1.8446744073709552e21f},
      {"18446744073709551614.9", 1.8446744073709552e19f},
      {"-0.184467440737095516149", -0.18446743488311768f},
  };
  for (const auto& c : loaded) {
    EXPECT_EQ(read(with_exposure(c.token)).print_options.exposure, c.value) << c.token;
  }
}

TEST(StateJsonLimits, LargeTextsAndLongListsAreRefusedBeforeTheyTakeMemory) {
  EXPECT_EQ(read_error(dump(golden_json()) + std::string(17 * 1024 * 1024, ' ')),
            "Lumidrex error: The state file is larger than 16777216 bytes");

  const auto with_damage_types = [](std::size_t count) {
    json j = golden_json();
    auto& list = j["state"]["film_damage"]["damage_types"];
    const json first = list[0];
    json element = first;
    element.erase("cereal_class_version");
    list = json::array({first});
    while (list.size() < count) list.push_back(element);
    return dump(j);
  };
  EXPECT_EQ(read(with_damage_types(64)).film_damage.damage_types.size(), 64u);
  EXPECT_EQ(read_error(with_damage_types(65)),
            "Lumidrex error: The state file's \"damage_types\" holds 65 records; the limit is 64");
  json j = golden_json();
  j["state"]["film_damage"]["damage_types"] = json::array();
  std::string text = dump(j);
  std::string many = "[{}";
  for (int i = 1; i < 1000000; ++i) many += ",{}";
  text.replace(text.find("[]"), 2, many + "]");
  EXPECT_EQ(read_error(text),
            "Lumidrex error: The state file's \"damage_types\" holds 1000000 records; the limit is 64");

  // Tool preset lists likewise.
  std::string presets = R"({"list": {"cereal_class_version": 1, "name": "grain", "group_name": "film", "revision": 1,
    "default_id": "", "profiles": [{})";
  for (int i = 1; i < 4097; ++i) presets += ",{}";
  presets += "]}}";
  std::istringstream in(presets);
  JsonReader ar(in);
  states::GrainProfileList list;
  try {
    ar(cereal::make_nvp("list", list));
    ADD_FAILURE();
  } catch (const cereal::Exception& e) {
    EXPECT_STREQ(e.what(), "Lumidrex error: The state file's \"profiles\" holds 4097 records; the limit is 4096");
  }
}

TEST(StateJsonLimits, EnumerationsOutsideTheirValuesAreRefused) {
  const struct {
    std::vector<std::string> path;
    int refused;
    int taken;
  } cases[] = {
      {{"input", "space.type"}, 7, 30},
      {{"input", "space.type"}, -2, -1},
      {{"print_options", "print_model"}, 150, 100},
      {{"print_options", "color_head", "blending", "mode"}, 9, 8},
      {{"print_options", "color_head", "blending", "mode"}, -1, 0},
      {{"expand", "value.mode"}, 9, 1},
      {{"grain_options", "resolution_type"}, 2, 1},
      {{"grain_options", "type"}, 2, 1},
      {{"overscan", "perforation_mode"}, 3, 2},
      {{"overscan", "perforation_mode"}, -1, 0},
      {{"overscan", "film_orientation"}, 2, 1},
      {{"export_options", "options.resolution"}, 3, 2},
  };
  for (const auto& c : cases) {
    const auto edited = [&](int value) {
      json j = golden_json();
      json* field = &j["state"];
      for (const auto& key : c.path) field = &(*field)[key];
      *field = value;
      return dump(j);
    };
    SCOPED_TRACE(c.path.back());
    EXPECT_EQ(read_error(edited(c.refused)), "Lumidrex error: The state file's \"" + c.path.back() + "\" is " +
                                                  std::to_string(c.refused) + ", which is none of its values");
    EXPECT_EQ(read_error(edited(c.taken)), "");
  }
}

}  // namespace
}  // namespace lumidrex
