#pragma once
// Shared by the overscan tests: random images, and a small film format whose gate and
// perforation sets hold one synthetic frame each, so that every draw picks the same frame.

#include <memory>
#include <string>

#include "FilmKernelFixture.h"
#include "lumidrex/film/gate/OverscanBundleDefinition.h"

namespace lumidrex::test {

// Every channel uniform in [low, high] from a fixed seed.
Image random_image(int width, int height, unsigned seed, float low = 0.0f, float high = 1.0f);

// Super 35mm's geometry, with one synthetic frame per set: the gate frame (48 x 27, opaque
// border around a clear window, colours varying along x and y), negative strips (6 x 27,
// reddish, opaque holes every third row pair) and positive strips (same holes, greenish).
// Perforations on the sides given.
// The gate cache keeps a format under its id, so each id is made once and lives for the
// process, as a built-in format does: a later SyntheticFormat of that id shares the first's
// definition and frames (and throws std::logic_error when it asks for other sides).
struct SyntheticFormat {
  SyntheticFormat(bool left, bool right, const std::string& id = "synthetic_format");

  std::shared_ptr<const OverscanBundleDefinition> bundle;
  Image gate, negative, positive;  // the frames as a float texture holds them (8-bit value / 256)
};

}  // namespace lumidrex::test
