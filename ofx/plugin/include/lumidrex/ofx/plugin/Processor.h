#pragma once
// Renders one frame: the host's source image into a texture, the film pipeline for the frame's
// State into a destination texture of the pool, and the result into the host's output image.
// Runs on the host's OpenCL queue when the host renders with OpenCL, else on a lent queue of
// the plug-in's own devices. One processor per render call; never the support layer's CPU tiling.

#include <memory>
#include <optional>
#include <string>

#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/ofx/plugin/HostFrame.h"
#include "lumidrex/ofx/plugin/RenderFailure.h"
#include "lumidrex/ofx/support/Clip.h"
#include "lumidrex/ofx/support/ImageProcessor.h"
#include "lumidrex/state/State.h"

namespace lumidrex::ofx {

class Processor : public OFX::ImageProcessor {
 public:
  Processor(OFX::ImageEffect& effect, const State& state);
  ~Processor() override;  // gives a lent queue back

  // Fetches both images at the render time, checks them and obtains the queue. Lets nothing
  // out: a failure is logged and raised by process.
  void set_images(OFX::Clip* source_clip, OFX::Clip* output_clip, const OFX::RenderArguments& args);

  // The frame. Raises RenderFailure (texture memory: kOfxStatErrMemory) after logging it; a
  // pipeline failure still leaves a copy of the source in the output.
  void process() override;

  const void* command_queue() const { return command_queue_; }
  bool queue_borrowed() const { return queue_borrowed_; }

 protected:
  void preProcess() override;
  void processImagesOpenCL() override;
  void postProcess() override;

 private:
  void set_up(OFX::Clip* source_clip, OFX::Clip* output_clip, const OFX::RenderArguments& args);
  // Logs a texture memory failure, warns the host at most every 6 s, raises kOfxStatErrMemory.
  [[noreturn]] void memory_failure(const char* where, const std::string& text);

  bool wait_until_completed_ = false;
  State state_;
  OFX::Clip* source_clip_ = nullptr;
  std::unique_ptr<OFX::Image> source_image_;
  std::unique_ptr<OFX::Image> output_image_;
  HostFrame source_;
  HostFrame output_;
  std::unique_ptr<Image2Texture> upload_;
  std::shared_ptr<TextureHolder> destination_;
  const void* command_queue_ = nullptr;
  bool queue_borrowed_ = false;
  bool processed_ = false;
  std::optional<RenderFailure> setup_failure_;
  std::optional<RenderFailure> pipeline_failure_;
  // Every value of the source within +-65504, NaN as 0, at either precision (also from an
  // OpenCL buffer, which a float texture would otherwise copy as it is).
  std::string upload_kernel_ = "kernel_buffer_to_finite_texture";
  std::string download_kernel_ = "kernel_texture_to_buffer";
};

}  // namespace lumidrex::ofx
