#pragma once
// Copies a texture into a destination of any size with one of four filters.

#include <memory>
#include <string>

#include "lumidrex/gpu/Kernel.h"

namespace lumidrex {

class ResampleKernel : public Kernel {
 public:
  // mode: a QVRT_InterpolationMode (0 bilinear, 1 bicubic, 2 smooth bicubic, 3 box average).
  // A mode outside 0 to 3 throws std::invalid_argument.
  ResampleKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                 const std::shared_ptr<TextureHolder>& destination, int mode, bool wait_until_completed,
                 const std::string& library_path = {});

  using Kernel::process;
  // Bicubic and box average read the source through a tile of local memory per work group
  // when the tile is small enough (up to 512 KiB); else, and for the other modes, one launch
  // of the mode's kernel.
  void process() override;

  // Kernel name of a mode; throws std::invalid_argument outside 0 to 3.
  static const std::string& kernel_name(int mode);

 private:
  int mode_ = 0;
};

}  // namespace lumidrex
