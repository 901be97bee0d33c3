#pragma once
// Gate weave: the frame wandering in the gate, as a small zoom, rotation and offset of the
// sampling grid. The per-frame values come from the State's gate_weave record.

#include "lumidrex/film/FilmKernel.h"

namespace lumidrex {

// kernel_gate_weave; reads gate_weave.scale, translate_x, translate_y and angle. Writes every
// pixel: where the moved frame leaves the picture, opaque black. Source and destination may
// be the same texture (the launch then writes through a scratch texture).
class GateWeaveKernel : public StateKernel {
 public:
  GateWeaveKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                  const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                  const std::string& library_path = {});
  ~GateWeaveKernel() override;

  using StateKernel::process;
  // A source of another size is first resampled to the destination's size into a pool texture.
  void process() override;
  // 2 scale, 3 x, 4 y, 5 angle.
  void setup(CommandEncoder& encoder) override;
  // The launch as kernel_gate_weave_runs, eight pixels of a row per work item (on by default),
  // or as kernel_gate_weave, one pixel per item: the same frame.
  void set_runs(bool on);

 private:
  void launch();
  bool runs_ = true;
};

}  // namespace lumidrex
