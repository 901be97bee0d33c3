#pragma once
// The complete look settings of one plug-in instance or one LUT export.

#include "lumidrex/state/Bloom.h"
#include "lumidrex/state/Blur.h"
#include "lumidrex/state/ColorChecker.h"
#include "lumidrex/state/Expand.h"
#include "lumidrex/state/Export.h"
#include "lumidrex/state/FilmBreath.h"
#include "lumidrex/state/FilmCompression.h"
#include "lumidrex/state/FilmDamage.h"
#include "lumidrex/state/FilmProfile.h"
#include "lumidrex/state/GateWeave.h"
#include "lumidrex/state/Grain.h"
#include "lumidrex/state/Halation.h"
#include "lumidrex/state/Input.h"
#include "lumidrex/state/Output.h"
#include "lumidrex/state/Overscan.h"
#include "lumidrex/state/Print.h"
#include "lumidrex/state/Vignette.h"

namespace lumidrex {

// Members are copied one by one; film_damage and overscan under their own locks.
struct State {
  bool enabled = true;  // master switch the export tests before applying its choices
  states::Input input;
  states::FilmProfile film;
  states::FilmCompression film_compression;
  states::Expand expand;
  states::Print print_options;
  states::Grain grain_options;
  states::Halation halation_options;
  states::Bloom bloom_options;
  states::Vignette vignette_options;
  states::FilmDamage film_damage;
  states::FilmBreath film_breath;
  states::Overscan overscan;
  states::GateWeave gate_weave;
  states::Blur blur;                  // never written
  states::ColorChecker color_checker;  // never written
  states::Output output;
  states::Export export_options;
};

}  // namespace lumidrex
