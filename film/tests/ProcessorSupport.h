#pragma once
// States for the pipeline tests: build flags all set or all clear, tools all off, the random
// sources seeded, and a generated test picture.

#include <cstdint>

#include "FilmKernelFixture.h"
#include "lumidrex/state/State.h"

namespace lumidrex::test {

// Every build flag set, film breath and gate weave included; the settings are the defaults.
State every_flag_set();
// Every build flag clear.
State no_flag_set();
// The state with every tool and overlay switched off (build flags untouched).
State every_tool_off(State state);

// Restarts the random sources of a render (grain timer, damage patches, gate frames and
// perforation strips) from seed, so that renders that follow the same seed can be compared.
void seed_random_sources(std::uint32_t seed);

// A test picture: colour bars, a grey ramp and a colour gradient, hard-edged checkers and fine
// lines, and highlights above 1 (up to 4) in small squares; opaque.
Image test_pattern(int width, int height);

}  // namespace lumidrex::test
