#pragma once
// Mix-in of the film kernels whose every output pixel depends on its own input pixel alone (and
// on tables or images read at that pixel): a chain runs consecutive ones as one fused pass. A
// kernel may also read maps that it makes from its whole input beforehand; it then leads a
// fused pass of its own, whose input is its input.

#include <memory>
#include <string>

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

  // The device kernel whose step the fused pass runs for this one.
  virtual const std::string& step_name() const { return dynamic_cast<const Kernel&>(*this).get_kernel_name(); }

  // Whether the kernel runs as a step now (a kernel may need to run alone in some modes).
  virtual bool fuses() const { return true; }

  // A kernel with maps of its own leads its fused pass: prepare makes the maps from the pass's
  // source, for its destination, before the launch, or returns false when it cannot for that
  // source (the kernel then runs alone first); release drops them once the launch is queued.
  virtual bool leads_pass() const { return false; }
  virtual bool prepare(const std::shared_ptr<TextureHolder>& /*source*/,
                       const std::shared_ptr<TextureHolder>& /*destination*/) {
    return true;
  }
  virtual void release() {}

 protected:
  ~PointwiseKernel() = default;
};

}  // namespace lumidrex
