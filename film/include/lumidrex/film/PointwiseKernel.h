#pragma once
// Mix-in of the film kernels whose every output pixel depends on its own input pixel alone (and
// on tables or images read at that pixel): a chain runs consecutive ones as one fused pass.

#include "lumidrex/gpu/Kernel.h"

namespace lumidrex {

class PointwiseKernel {
 public:
  // The launch's arguments from index 2 on, as process() would set them; false when process()
  // would hand the frame on unchanged (a profile without its tables). The kernel's own setup.
  virtual bool pointwise_arguments(CommandEncoder& encoder) {
    dynamic_cast<Kernel&>(*this).setup(encoder);
    return true;
  }

 protected:
  ~PointwiseKernel() = default;
};

}  // namespace lumidrex
