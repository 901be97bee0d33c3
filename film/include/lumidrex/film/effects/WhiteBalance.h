#pragma once
// White balance of the source by temperature and tint.

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/PointwiseKernel.h"

namespace lumidrex {

// kernel_white_balance; reads input.wb. Keeps the source alpha.
class WBKernel : public StateKernel, public PointwiseKernel {
 public:
  WBKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
           const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
           const std::string& library_path = {});
  ~WBKernel() override;

  // 2 temperature, 3 tint, both remapped (-0.8 to 0.8).
  void setup(CommandEncoder& encoder) override;
};

}  // namespace lumidrex
