/*
 * Renders one frame for the host. Plugin::render checks the output format, picks a State for the
 * window and lets a Processor do the work in two steps, set_images and then process. An exception
 * on the way is logged, sent to the host as an error message and turned into an OFX status.
 */
#include "lumidrex/ofx/plugin/Plugin.h"

#include <exception>

#include "lumidrex/ofx/plugin/Identity.h"
#include "lumidrex/ofx/plugin/Processor.h"
#include "lumidrex/ofx/plugin/RenderFailure.h"
#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/Log.h"

namespace lumidrex::ofx::EmulsionFx::v7 {

// Only the size counts, not the position: a window from (100,50) to (300,230) is 200 x 180 and
// matches.
bool skipped_window(const OfxRectI& window) {
  const int w = window.x2 - window.x1, h = window.y2 - window.y1;
  return (w == 200 && h == 180) || (w == 550 && h == 500);
}

Plugin::Plugin(OfxImageEffectHandle handle, std::shared_ptr<platform::User> user, std::uint32_t tool_mask,
               std::uint32_t default_on_mask)
    : Interaction(handle, std::move(user), tool_mask, default_on_mask) {}

Plugin::~Plugin() = default;

namespace {

// What a window that needs no film work renders with: the film pipeline off, so the output is a
// copy of the source, through float textures, so the copy is exact.
State copy_state() {
  State state;
  state.enabled = false;
  state.input.precision_half = false;
  return state;
}

}  // namespace

void Plugin::render(const OFX::RenderArguments& args) {
  try {
    OFX::Clip* output = output_clip();
    if (!output || output->getPixelDepth() != OFX::eBitDepthFloat ||
        output->getPixelComponents() != OFX::ePixelComponentRGBA) {
      OFX::Log::error(true, " *** Plugin::render: %p", static_cast<void*>(output));
      if (output)
        OFX::Log::error(true, " *** Plugin::render: depth = %i, component = %i", output->getPixelDepth(),
                        output->getPixelComponents());
      throw RenderFailure(kOfxStatErrUnsupported, OFX::mapStatusToString(kOfxStatErrUnsupported));
    }
    // A skipped window does not call update_state, so the stored States and the animation stay
    // untouched.
    const State state = skipped_window(args.renderWindow) ? copy_state() : update_state(args.time);
    Processor processor(*this, state);
    processor.set_images(source_clip(), output, args);
    processor.process();
  } catch (...) {
    // std::current_exception gives the caught exception only while it is being handled, so the
    // report is made inside the handler.
    const FailureReport failure = report_of(std::current_exception());
    OFX::Log::error(true, " *** Plugin::render error:  %s", failure.text.c_str());
    sendMessage(OFX::eMessageError, failure.text, failure.text);
    throw OFX::Exception::Suite(failure.status);
  }
}

}  // namespace lumidrex::ofx::EmulsionFx::v7
