#pragma once
// Conversion of the image between a stream colour space's encoding and the working encoding:
// the space's transfer function, then its 3D LUT (from StreamLutCache), mixed by an impact.

#include <memory>
#include <string>

#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/film/PointwiseKernel.h"

namespace lumidrex {

// kernel_stream_transform_ext. Space, direction and impact are fixed for the kernel's life; it
// keeps no State. Impact 0 gives the source clamped to [0, 1]; the source alpha is kept.
class StreamTransform : public Kernel, public PointwiseKernel {
 public:
  StreamTransform(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                  const std::shared_ptr<TextureHolder>& destination, const StreamColorSpace& color_space,
                  QVRT_TransformDirection direction, float impact, bool wait_until_completed,
                  const std::string& library_path = {});
  ~StreamTransform() override;

  // 2 transform_lut (the cache's LUT, or a 1x1x1 placeholder when it has none), 3 gamma and
  // 4 log parameters (bytes), 5 forward and 6 inverse matrix, 7 direction,
  // 8 transform_lut_enabled: the cache gave a LUT made from a present table of this direction
  // (forward tables only when transform_lut.is_identity is clear); off with the placeholder,
  // 9 transform_function_enabled (not transform_func.is_identity), 10 impact.
  void setup(CommandEncoder& encoder) override;

  const StreamColorSpace& get_color_space() const { return color_space_; }
  QVRT_TransformDirection get_direction() const { return direction_; }
  float get_impact() const { return impact_; }

 private:
  StreamColorSpace color_space_;
  QVRT_TransformDirection direction_;
  float impact_;
  std::shared_ptr<TextureHolder> placeholder_;  // leased from the pool on first need
};

}  // namespace lumidrex
