#pragma once
// Print saturation: the colour mixed toward its luma grey.

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/PointwiseKernel.h"

namespace lumidrex {

// kernel_film_saturation; reads print_options.saturation. Writes alpha 1.
class FilmSaturationKernel : public StateKernel, public PointwiseKernel {
 public:
  FilmSaturationKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                       const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                       const std::string& library_path = {});
  ~FilmSaturationKernel() override;

  // 2 level (0: the grey), 3 saturation (remapped).
  void setup(CommandEncoder& encoder) override;
};

}  // namespace lumidrex
