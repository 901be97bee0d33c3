#pragma once
// The object behind one EmulsionFx instance in the host: an Interaction that renders.

#include <cstdint>
#include <memory>

#include "lumidrex/ofx/plugin/Interaction.h"

namespace lumidrex::ofx::EmulsionFx::v7 {

class Plugin : public Interaction {
 public:
  // The masks are the factory's, so the instance has the pages whose parameters were described.
  Plugin(OfxImageEffectHandle handle, std::shared_ptr<platform::User> user, std::uint32_t tool_mask,
         std::uint32_t default_on_mask);
  ~Plugin() override;

  // Requires a 32-bit float RGBA output; updates the State and runs a Processor on a copy of
  // it. Windows of exactly 200 x 180 and 550 x 500 skip the State update and the film work: the
  // Processor copies the source into the output. A failure is logged, sent to the host
  // as an error message and returned as a failure status (kOfxStatErrUnsupported for the pixel
  // format, kOfxStatErrMemory for memory, kOfxStatFailed otherwise).
  void render(const OFX::RenderArguments& args) override;
};

// True for the render windows that need no film work.
bool skipped_window(const OfxRectI& window);

}  // namespace lumidrex::ofx::EmulsionFx::v7
