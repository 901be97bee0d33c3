#pragma once
// Film compression: highlights bent toward a white point, faded in by luma.

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/PointwiseKernel.h"

namespace lumidrex {

// kernel_lumidrex_film_compression; keeps only the film_compression record. Writes alpha 1.
class FilmCompression : public RecordKernel<states::FilmCompression, &State::film_compression>,
                        public PointwiseKernel {
 public:
  FilmCompression(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                  const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                  const std::string& library_path = {});
  ~FilmCompression() override;

  // 2 highlights_tone (impact), 3 highlights_threshold (range), 4 white_point (value / 100),
  // 5 preserve_saturation (color_density).
  void setup(CommandEncoder& encoder) override;
};

}  // namespace lumidrex
