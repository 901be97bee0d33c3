#pragma once
// What a preset file may not bring to the host or the kernels: ranged values outside the ranges
// of the code's records, and names or ids that are no displayable UTF-8 text.

#include <string>
#include <string_view>
#include <vector>

#include "lumidrex/state/PatchState.h"
#include "lumidrex/state/State.h"

namespace lumidrex::ofx::impl {

// One ranged value that a file held outside its range.
struct MovedValue {
  std::string field;
  float from = 0.f;
  float to = 0.f;
};

// Gives every ranged value of record the range of the code's record (min, max and the output
// range) and clamps the value into it. Returns the values that moved.
std::vector<MovedValue> fit_ranges(states::Bloom& record);
std::vector<MovedValue> fit_ranges(states::FilmBreath& record);
std::vector<MovedValue> fit_ranges(states::FilmDamage& record);
std::vector<MovedValue> fit_ranges(states::GateWeave& record);
std::vector<MovedValue> fit_ranges(states::Grain& record);
std::vector<MovedValue> fit_ranges(states::Halation& record);
// A damage type fitted to the ranges of its registry entry.
std::vector<MovedValue> fit_ranges(states::PatchState& patch, const states::PatchState& entry);

// Valid UTF-8 without control characters.
bool displayable(std::string_view text);
// text as a label: each invalid UTF-8 sequence becomes U+FFFD, each run of control characters
// and white space one blank, and the ends lose their blanks.
std::string clean_label(std::string_view text);

}  // namespace lumidrex::ofx::impl
