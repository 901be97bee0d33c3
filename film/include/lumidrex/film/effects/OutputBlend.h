#pragma once
// Output blend ("Total Impact"): the finished film look mixed with the pipeline's input picture.

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/PointwiseKernel.h"

namespace lumidrex {

// kernel_lumidrex_output_blend; reads output.opacity. The blend source is the pipeline's input
// picture; the result keeps its alpha.
class OutputBlendKernel : public StateKernel, public PointwiseKernel {
 public:
  OutputBlendKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& blend_source,
                    const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination,
                    bool wait_until_completed, const std::string& library_path = {});
  ~OutputBlendKernel() override;

  // Replaces the blend source; no GPU work.
  void set_blend_source(const std::shared_ptr<TextureHolder>& blend_source);
  const std::shared_ptr<TextureHolder>& get_blend_source() const { return blend_source_; }

  // 2 the blend source, 3 opacity (remapped, not clamped). Throws a runtime error naming the
  // kernel when no blend source is set.
  void setup(CommandEncoder& encoder) override;

 private:
  std::shared_ptr<TextureHolder> blend_source_;
};

}  // namespace lumidrex
