/*
 * Supplies the pipeline tests with States, repeatable random sources and a picture. Build flags
 * (include) and switches (enabled) are handled apart: set_flags writes only the former,
 * every_tool_off only the latter, so they combine as every_tool_off(every_flag_set()). The random
 * sources are shared between renders and advance as they are used, so seeding belongs directly
 * before each render that is to be compared.
 */
#include "ProcessorSupport.h"

#include <algorithm>
#include <cmath>

#include "lumidrex/film/damage/PatchKernel.h"
#include "lumidrex/film/effects/FilmGrain.h"
#include "lumidrex/film/gate/GateCache.h"

namespace lumidrex::test {
namespace {

// Everything not assigned here keeps its default. A new build flag has to be added to this list,
// or the "every" and "no" States will both carry its default value.
void set_flags(State& s, bool on) {
  s.input.include = s.input.camera.include = s.input.ca_reduction.include = s.input.developer.include = on;
  s.film.include = s.film_compression.include = s.expand.include = on;
  s.print_options.include = s.print_options.print_media.include = s.print_options.color_head.include = on;
  s.grain_options.include = s.halation_options.include = s.bloom_options.include = on;
  s.vignette_options.include = s.film_damage.include = s.film_breath.include = on;
  s.overscan.include = s.gate_weave.include = on;
  s.output.include = s.output.false_colors.include = s.output.clipping_colors.include = on;
}

}  // namespace

void seed_random_sources(std::uint32_t seed) {
  FilmGrainGenerator::shared_timer()->seed(seed);
  seed_patch_random(seed);
  gates_cache_instance()->seed(seed);
}

State every_flag_set() {
  State s;
  set_flags(s, true);
  return s;
}

State no_flag_set() {
  State s;
  set_flags(s, false);
  return s;
}

// Works on its own copy, so the caller's State is unchanged and a temporary can be passed in.
State every_tool_off(State s) {
  s.input.enabled = s.input.camera.enabled = s.input.ca_reduction.enabled = s.input.developer.enabled = false;
  s.film.enabled = s.film_compression.enabled = s.expand.enabled = false;
  s.print_options.enabled = s.print_options.color_head.enabled = s.print_options.toning.enabled = false;
  s.grain_options.enabled = s.halation_options.enabled = s.bloom_options.enabled = false;
  s.vignette_options.enabled = s.film_damage.enabled = s.film_breath.enabled = false;
  s.overscan.enabled = s.gate_weave.enabled = false;
  s.output.false_colors.enabled = s.output.clipping_colors.enabled = false;
  return s;
}

Image test_pattern(int width, int height) {
  Image image(width, height);
  // Integer division; the rows left over go to the last band. A height of 1082 gives three bands
  // of 270 rows and a last one of 272.
  const int band = height / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float* p = image.at(x, y);
      // Dividing by width - 1 makes u exactly 1 in the last column. Width and height must both be
      // at least 2, or this is 0 / 0.
      const float u = static_cast<float>(x) / static_cast<float>(width - 1);
      const float v = static_cast<float>(y) / static_cast<float>(height - 1);
      p[3] = 1.0f;
      if (y < band) {
        // Eight bars: white, yellow, cyan, green, magenta, red, blue, black.
        const int bar = std::min(7, x * 8 / width);
        p[0] = (bar == 0 || bar == 1 || bar == 4 || bar == 5) ? 0.9f : 0.05f;
        p[1] = (bar <= 3) ? 0.9f : 0.05f;
        p[2] = (bar == 0 || bar == 2 || bar == 4 || bar == 6) ? 0.9f : 0.05f;
      } else if (y < 2 * band) {
        // A grey ramp above, a colour gradient below.
        const bool grey = y < band + band / 2;
        p[0] = u;
        // v runs over the whole picture, not over the band, so green covers only about 0.375 to
        // 0.5 here.
        p[1] = grey ? u : v;
        p[2] = grey ? u : 1.0f - u;
      } else if (y < 3 * band) {
        // Checkers of 16 pixels and single-pixel lines every 32 columns.
        const bool check = ((x / 16) + (y / 16)) % 2 == 0;
        const float c = (x % 32 == 0) ? 1.0f : (check ? 0.8f : 0.1f);
        p[0] = p[1] = p[2] = c;
      } else {
        // Dark ground with highlights above 1 in small squares.
        const float ground = 0.02f + 0.1f * u;
        p[0] = p[1] = p[2] = ground;
        // The minimum of 8 keeps cell / 4 at 2 or more, so small pictures still get highlights. A
        // width of 1920 gives cells of 80 pixels with squares of 20.
        const int cell = std::max(8, width / 24);
        if ((x % cell) < cell / 4 && (y % cell) < cell / 4) {
          // The cell's column modulo 4 picks the level: 0, 1, 2, 3 give 1, 2, 3, 4.
          const float level = 1.0f + 3.0f * static_cast<float>((x / cell) % 4) / 3.0f;
          p[0] = level;
          p[1] = level * 0.9f;
          p[2] = level * 0.7f;
        }
      }
    }
  return image;
}

}  // namespace lumidrex::test
