#pragma once
// Expand: a black and white point stretch of the film image, blended back by a mode and an
// impact.

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/PointwiseKernel.h"

namespace lumidrex {

// kernel_film_expand; reads expand. Keeps the source alpha. Equal black and white points
// make a threshold at that point.
class FilmExpandKernel : public StateKernel, public PointwiseKernel {
 public:
  FilmExpandKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                   const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                   const std::string& library_path = {});
  ~FilmExpandKernel() override;

  // 2 black point (blacks / 100), 3 white point (whites / 100), 4 impact (raw), 5 the blend
  // mode (value.mode).
  void setup(CommandEncoder& encoder) override;
};

}  // namespace lumidrex
