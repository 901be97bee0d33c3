#pragma once
// What a record read from a file (a state file or a tool preset) may hold: every number inside
// the values the plug-in's controls and shipped presets can give it. One implementation serves
// both readers.

#include <string>
#include <vector>

#include "lumidrex/state/State.h"

namespace lumidrex::states {

// A closed range of a number.
struct Bounds {
  double min = 0, max = 0;
};

// The controls' ranges of the numbers whose record holds no range of its own.
inline constexpr Bounds period_bounds{1, 120};  // film breath, gate weave and film damage
// No control sets the length; the shipped presets use 12 to 120.
inline constexpr Bounds length_bounds{1, 120};
inline constexpr Bounds cluster_size_bounds{0.4, 3.0};
inline constexpr Bounds iso_index_bounds{-2, 2};        // film push/pull, print target white
inline constexpr Bounds print_exposure_bounds{-3, 3};   // stops
inline constexpr Bounds scanner_exposure_bounds{-2, 2};  // overscan
inline constexpr Bounds position_bounds{-1, 1};         // each coordinate of the vignette's centre
// The weave the animator writes: the auto zoom at full weave, 1 / (1 + max(sqrt(0.0025),
// tan(0.01))) = 0.952, up to 1. The offsets and the angle stay within their curves' amplitudes.
inline constexpr Bounds weave_scale_bounds{0.95, 1};

// One number that a file held outside what its record allows, and the value taken instead.
struct FittedValue {
  std::string field;  // the keys from the record down, joined by "."
  double from = 0;
  double to = 0;
};

// "<field> <from> is outside its range and is taken as <to>" ("<field> is not a number and ..."
// for a NaN).
std::string fitted_text(const FittedValue& value);

// Fits every number of record to the code's record: ranged values take the code's range (min,
// max and output range) and are clamped into it; numbers without a range are clamped into the
// Bounds above; a number that no control changes (reference sizes, radii, the grain canvas)
// takes the code's value. A NaN takes the code's value. Returns what moved.
std::vector<FittedValue> fit_record(Bloom& record);
std::vector<FittedValue> fit_record(FilmBreath& record);
std::vector<FittedValue> fit_record(FilmCompression& record);
std::vector<FittedValue> fit_record(FilmDamage& record);  // each damage type against its registry entry
std::vector<FittedValue> fit_record(FilmProfile& record);
std::vector<FittedValue> fit_record(Expand& record);
std::vector<FittedValue> fit_record(GateWeave& record);
std::vector<FittedValue> fit_record(Grain& record);
std::vector<FittedValue> fit_record(Halation& record);
std::vector<FittedValue> fit_record(Input& record);
std::vector<FittedValue> fit_record(Output& record);
std::vector<FittedValue> fit_record(Overscan& record);
std::vector<FittedValue> fit_record(Print& record);
std::vector<FittedValue> fit_record(Vignette& record);
// A damage type against its registry entry (the plain type record for an unknown id).
std::vector<FittedValue> fit_record(PatchState& patch, const PatchState& entry);

}  // namespace lumidrex::states

namespace lumidrex {

// Every record of a State, each field named by the keys of the state file.
std::vector<states::FittedValue> fit_state(State& state);

// fit_state for a State just read from a state file (State::load_state calls it after a
// successful read): one log line for each value that moved.
void fit_loaded_state(State& state);

}  // namespace lumidrex
