#pragma once
// The gate and patch repositories as the source of the look records' defaults: the default
// gate of states::Overscan and the damage types of states::FilmDamage.

namespace lumidrex {

// Installs the repositories as the records' defaults source. Programs that render call it once
// at start, before their first State; the first default State then builds both repositories.
void install_repository_defaults();

}  // namespace lumidrex
