/*
 * Checks that numbers loaded from a state file are brought back to what the records allow.
 * state_text_with writes a default state and swaps chosen numbers for raw text; the result goes
 * through read and then fit_loaded_state or fit_state, as read alone leaves the odd numbers in
 * place. The table in cases drives one load per row, and the later tests look at stored ranges,
 * the list of moved values and the log.
 */
#include "lumidrex/state/RecordBounds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "StateJsonSupport.h"
#include "lumidrex/core/Log.h"

namespace lumidrex {
namespace {

// The default state file with the number at each pointer replaced by its text (NaN and
// Infinity as the reader takes them).
std::string state_text_with(const std::vector<std::pair<std::string, std::string>>& numbers) {
  // Starting from a written default state keeps the rest of the file valid, so only the numbers
  // named by the caller are unusual.
  json document = json::parse(write(State{}));
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const json::json_pointer at("/state" + numbers[i].first);
    // Writing through a pointer that is missing would add a new member and test nothing, so a
    // misspelt key is reported here.
    EXPECT_TRUE(document.contains(at)) << numbers[i].first;
    // The number becomes a marker string first because a JSON document keeps a number's value, not
    // its spelling, and has no number for NaN. The closing @ keeps marker 1 apart from marker 10.
    document[at] = "@" + std::to_string(i) + "@";
  }
  std::string text = dump(document);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // The search text includes the quotes, so the token lands bare in the file. Each pointer may
    // be given once: a second entry would overwrite the first marker, find would return npos and
    // replace would throw.
    const std::string marker = "\"@" + std::to_string(i) + "@\"";
    text.replace(text.find(marker), marker.size(), numbers[i].second);
  }
  return text;
}

State loaded(const std::string& text) {
  State state = read(text);
  fit_loaded_state(state);
  return state;
}

// One number to load and the value it must end up as. Float results widen to double and are
// compared exactly, so fractions such as 0.95f need their suffix: 0.95f and 0.95 differ as
// doubles.
struct Case {
  std::string pointer;  // below "state"
  std::string number;
  std::function<double(const State&)> value;
  double expected;  // the control's range or the record's default, typed in
};

// Numbers that size memory or work, and the ranged and plain values beside them: each lands in
// what the plug-in's controls can give it, a NaN on the default.
const std::vector<Case>& cases() {
  // Two outcomes appear for a number out of range. Some fields stop at the nearest end:
  // cluster_size goes from 1e30 to 3.0 and from -2 to 0.4. Others return to their default, as
  // basic_size of bloom_options does, where 1e30 gives 1080. A NaN has no nearest end, so
  // cluster_size then falls on its default 1.6.
  static const std::vector<Case> table = {
      {"/film_breath/period", "46341", [](const State& s) { return s.film_breath.period; }, 120},
      {"/film_breath/length", "46341", [](const State& s) { return s.film_breath.length; }, 120},
      {"/film_breath/period", "-7", [](const State& s) { return s.film_breath.period; }, 1},
      {"/film_breath/length", "0", [](const State& s) { return s.film_breath.length; }, 1},
      {"/gate_weave/length", "2000000000", [](const State& s) { return s.gate_weave.length; }, 120},
      {"/gate_weave/period", "2147483647", [](const State& s) { return s.gate_weave.period; }, 120},
      {"/film_damage/period", "46341", [](const State& s) { return s.film_damage.period; }, 120},
      {"/film_damage/length", "-2147483648", [](const State& s) { return s.film_damage.length; }, 1},
      {"/gate_weave/scale", "0", [](const State& s) { return s.gate_weave.scale; }, 0.95f},
      {"/gate_weave/scale", "NaN", [](const State& s) { return s.gate_weave.scale; }, 1},
      {"/gate_weave/translate_x", "1e30", [](const State& s) { return s.gate_weave.translate_x; }, 0.0025f},
      {"/gate_weave/translate_y", "-Infinity", [](const State& s) { return s.gate_weave.translate_y; }, -0.0025f},
      {"/gate_weave/angle", "7", [](const State& s) { return s.gate_weave.angle; }, 0.01f},
      {"/gate_weave/angle", "NaN", [](const State& s) { return s.gate_weave.angle; }, 0},
      {"/grain_options/canvas_size/width", "1e30", [](const State& s) { return s.grain_options.canvas_size.width; },
       5200},
      {"/grain_options/canvas_size/height", "-1", [](const State& s) { return s.grain_options.canvas_size.height; },
       3100},
      {"/grain_options/cluster_size", "1e30", [](const State& s) { return s.grain_options.cluster_size; }, 3.0f},
      {"/grain_options/cluster_size", "-2", [](const State& s) { return s.grain_options.cluster_size; }, 0.4f},
      {"/grain_options/cluster_size", "NaN", [](const State& s) { return s.grain_options.cluster_size; }, 1.6f},
      {"/grain_options/rotation", "1e30", [](const State& s) { return s.grain_options.rotation; }, 1},
      {"/bloom_options/basic_size", "1e30", [](const State& s) { return s.bloom_options.basic_size; }, 1080},
      {"/bloom_options/basic_size", "NaN", [](const State& s) { return s.bloom_options.basic_size; }, 1080},
      {"/halation_options/basic_size", "-1080", [](const State& s) { return s.halation_options.basic_size; }, 1080},
      {"/input/ca_reduction/basic_size", "0", [](const State& s) { return s.input.ca_reduction.basic_size; }, 720},
      {"/bloom_options/edges_mask/edge_radius", "1e9",
       [](const State& s) { return s.bloom_options.edges_mask.edge_radius; }, 5},
      {"/bloom_options/edges_mask/edge_width", "-1e9",
       [](const State& s) { return s.bloom_options.edges_mask.edge_width; }, 4},
      {"/bloom_options/edges_mask/edge_strength", "NaN",
       [](const State& s) { return s.bloom_options.edges_mask.edge_strength; }, 2},
      {"/bloom_options/bloom/inverse_mask/edge_radius", "1e9",
       [](const State& s) { return s.bloom_options.bloom.inverse_mask.edge_radius; }, 32},
      {"/output/opacity/value", "NaN", [](const State& s) { return s.output.opacity.value; }, 100},
      {"/output/opacity/value", "1e30", [](const State& s) { return s.output.opacity.value; }, 100},
      {"/output/opacity/value", "-5", [](const State& s) { return s.output.opacity.value; }, 0},
      {"/grain_options/amount/value", "1e30", [](const State& s) { return s.grain_options.amount.value; }, 100},
      {"/expand/whites/value", "-1e30", [](const State& s) { return s.expand.whites.value; }, 30},
      {"/print_options/exposure", "1e30", [](const State& s) { return s.print_options.exposure; }, 3},
      {"/print_options/exposure", "NaN", [](const State& s) { return s.print_options.exposure; }, 0},
      {"/print_options/print_density", "1e30", [](const State& s) { return s.print_options.print_density; }, 4},
      {"/film/iso_index", "50", [](const State& s) { return s.film.iso_index; }, 2},
      {"/print_options/print_media/iso_index", "-50",
       [](const State& s) { return s.print_options.print_media.iso_index; }, -2},
      {"/overscan/exposure", "-9", [](const State& s) { return s.overscan.exposure; }, -2},
      {"/vignette_options/position/coord/value0", "5",
       [](const State& s) { return s.vignette_options.position.coord(0); }, 1},
      {"/input/camera/exposure/compensation", "10",
       [](const State& s) { return s.input.camera.exposure.compensation; }, 0.75f},
      {"/input/camera/exposure/delim", "0", [](const State& s) { return s.input.camera.exposure.delim; }, 4},
  };
  return table;
}

TEST(RecordBounds, StateFileNumbersAreFittedToWhatTheControlsGive) {
  for (const Case& c : cases()) {
    // A fresh state per row keeps one fitted number from affecting another.
    const State state = loaded(state_text_with({{c.pointer, c.number}}));
    EXPECT_EQ(c.value(state), c.expected) << c.pointer << " " << c.number;
  }
}

// The file's range gives way to the record's, also one stored high to low, and a value inside
// the record's range stays.
TEST(RecordBounds, TheRecordsRangeReplacesTheFiles) {
  // Opacity 40 survives although the file's range runs from 100 down to -1e30. Halation's -500
  // lies above the file's minimum of -1000, so it would stay if it were held to the file's range;
  // held to 0..100 it becomes 0.
  const State state = loaded(state_text_with({{"/output/opacity/value", "40"},
                                              {"/output/opacity/min", "100"},
                                              {"/output/opacity/max", "-1e30"},
                                              {"/halation_options/opacity/min", "-1000"},
                                              {"/halation_options/opacity/value", "-500"}}));
  EXPECT_EQ(state.output.opacity.value, 40);
  EXPECT_EQ(state.output.opacity.min, 0);
  EXPECT_EQ(state.output.opacity.max, 100);
  EXPECT_EQ(state.halation_options.opacity.min, 0);
  EXPECT_EQ(state.halation_options.opacity.value, 0);
}

// Each value that moved is one log line naming its key.
TEST(RecordBounds, EachFittedValueIsLoggedByItsKey) {
  State state = read(state_text_with({{"/output/opacity/value", "NaN"}, {"/film_breath/length", "46341"}}));
  // The edits name opacity first, but film_breath comes first in the result, so the order is not
  // that of the argument list. A ranged value is named by its record, output.opacity, without the
  // trailing value.
  const std::vector<states::FittedValue> moved = fit_state(state);
  // A count of two also shows that no untouched default is moved.
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(states::fitted_text(moved[0]), "film_breath.length 46341 is outside its range and is taken as 120");
  EXPECT_EQ(states::fitted_text(moved[1]), "output.opacity is not a number and is taken as 100");

  state = read(state_text_with({{"/bloom_options/basic_size", "-77.5"}}));
  fit_loaded_state(state);
  // The line has to be in the file once fit_loaded_state returns, because the log is read back
  // straight away.
  std::ifstream log(log_path());
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("State file: bloom_options.basic_size -77.5 is outside its range and is taken as 1080"),
            std::string::npos);
}

}  // namespace
}  // namespace lumidrex
