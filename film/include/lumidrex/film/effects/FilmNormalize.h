#pragma once
// Conversion between the Rec.709 and the sRGB encodings around the film profile.

#include <memory>
#include <string>

#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/film/PointwiseKernel.h"

namespace lumidrex {

// kernel_lumidrex_clut_normalize; keeps no State, only its direction: set, Rec.709 encode then
// sRGB decode; clear (the pipeline's), Rec.709 decode then sRGB encode. Alpha kept.
class FilmNormalizeKernel : public Kernel, public PointwiseKernel {
 public:
  FilmNormalizeKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                      const std::shared_ptr<TextureHolder>& destination, bool direction, bool wait_until_completed,
                      const std::string& library_path = {});
  ~FilmNormalizeKernel() override;

  // 2 direction.
  void setup(CommandEncoder& encoder) override;
  bool get_direction() const { return direction_; }

 private:
  bool direction_;
};

}  // namespace lumidrex
