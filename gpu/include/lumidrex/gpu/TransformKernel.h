#pragma once
// Moves, rotates and scales the source inside a frame of the destination's size.

#include <memory>
#include <string>

#include "lumidrex/gpu/Kernel.h"

namespace lumidrex {

class TransformKernel : public Kernel {
 public:
  struct Options {
    float x = 0.0f;  // translation in frame widths
    float y = 0.0f;  // translation in frame heights
    float angle = 0.0f;  // radians
    float scale_x = 1.0f;
    float scale_y = 1.0f;
  };

  TransformKernel(const void* command_queue, const Options& options, const std::shared_ptr<TextureHolder>& source,
                  const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                  const std::string& library_path = {});
  ~TransformKernel() override;

  // Transforms into a work texture, then copies it into the destination, so source and
  // destination may be the same texture. Does nothing without a destination.
  void process() override;
  using Kernel::process;

 private:
  Options options_;
};

}  // namespace lumidrex
