#pragma once
// Source boost: the developer's contrast and saturation curves and the exposure compensation.

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/PointwiseKernel.h"

namespace lumidrex {

// kernel_lumidrex_source_boost; reads input.developer and input.camera.exposure.compensation.
// Keeps the source alpha.
class SourceBoost : public StateKernel, public PointwiseKernel {
 public:
  SourceBoost(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
              const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
              const std::string& library_path = {});
  ~SourceBoost() override;

  // 2 exposure, 3 gain, 4 base_line_in, 5 gain_color, 6 color_boost, 7 developer_enabled.
  void setup(CommandEncoder& encoder) override;
};

}  // namespace lumidrex
