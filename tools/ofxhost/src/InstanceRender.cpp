/*
 * Runs one render of an instance, from request to result. It takes the lock that the plug-in's
 * declared thread safety calls for, picks OpenCL or host memory, prepares the output buffer and
 * the action arguments, and then calls the plug-in. The RenderContext ties this together: it is
 * current on the thread during the actions and holds the output that becomes the result.
 */
#include <optional>
#include <stdexcept>

#include "Render.h"
#include "lumidrex/ofxhost/Host.h"
#include "lumidrex/ofxhost/Instance.h"
#include "lumidrex/ofxhost/OpenCLContext.h"
#include "lumidrex/ofxhost/Plugin.h"

namespace lumidrex::ofxhost {
namespace {

// The output size: the given output, else the first input frame at that time, else the request.
std::pair<int, int> output_size(Effect& effect, const RenderRequest& request) {
  // The first match wins: a 640x480 output decides the size even if an input frame is 1920x1080.
  if (request.output) return {request.output->width, request.output->height};
  for (auto* clip : effect.clips()) {
    if (clip->is_output()) continue;
    if (const HostImage* frame = clip->frame(request.time)) return {frame->width, frame->height};
  }
  return {request.width, request.height};
}

// The in-arguments shared by render and the sequence actions.
void add_gpu_arguments(PropertySet& in, const Host& host, OpenCLContext* opencl) {
  in.add_double(kOfxImageEffectPropRenderScale, 2, {1, 1});
  in.add_int(kOfxImageEffectPropSequentialRenderStatus, 1, {0});
  in.add_int(kOfxImageEffectPropInteractiveRenderStatus, 1, {0});
  in.add_int(kOfxImageEffectPropRenderQualityDraft, 1, {0});
  // A host without OpenCL buffers leaves these properties out altogether; one that has them but
  // renders in host memory reports 0 for enabled.
  if (!host.options().opencl_buffers) return;
  in.add_int(kOfxImageEffectPropOpenCLEnabled, 1, {opencl ? 1 : 0});
  in.add_pointer(kOfxImageEffectPropOpenCLCommandQueue);
  if (opencl) in.set_pointer(kOfxImageEffectPropOpenCLCommandQueue, opencl->queue());
}

// Keeps a render's context current on this thread for the length of the render.
class CurrentRender {
 public:
  // Remembers the context it replaces, so a render started inside another one on the same thread
  // gives the outer one back.
  explicit CurrentRender(RenderContext* render) : previous_(current_render()) { current_render() = render; }
  ~CurrentRender() { current_render() = previous_; }

 private:
  RenderContext* previous_;
};

}  // namespace

RenderResult Instance::render(const RenderRequest& request) {
  const auto safety = effect_->props().get_string(kOfxImageEffectPluginRenderThreadSafety);
  std::unique_lock<std::mutex> instance_lock(render_mutex_, std::defer_lock);
  std::unique_lock<std::mutex> host_lock(plugin_.host().unsafe_render_mutex(), std::defer_lock);
  // An unsafe plug-in shares one mutex across the host, a fully safe one takes none, and other
  // values lock this instance only. The lock is held until the result is returned.
  if (safety == kOfxImageEffectRenderUnsafe)
    host_lock.lock();
  else if (safety != kOfxImageEffectRenderFullySafe)
    instance_lock.lock();

  Host& host = plugin_.host();
  // OpenCL needs the request, the host option and the plug-in's own support together; if one is
  // absent the render uses host memory.
  const bool opencl = request.opencl && host.options().opencl_buffers &&
                      effect_->props().get_string(kOfxImageEffectPropOpenCLRenderSupported) == "true";
  RenderContext render;
  render.instance = this;
  render.time = request.time;
  // The first OpenCL render creates the context and throws if there is no device.
  render.opencl = opencl ? &host.opencl() : nullptr;

  const auto [width, height] = output_size(*effect_, request);
  // A given output also supplies the starting pixels, so areas the plug-in does not write keep
  // them.
  const HostImage initial = request.output ? *request.output : HostImage(width, height);
  if (Clip* out = effect_->clip(kOfxImageEffectOutputClipName)) {
    render.output = make_buffer(initial, out->props().get_string(kOfxImageEffectPropPixelDepth),
                                out->props().get_string(kOfxImageEffectPropComponents));
    if (render.opencl) upload(*render.output, *render.opencl);
  }

  PropertySet sequence("sequence render arguments");
  // The sequence is a single frame, so first and last are both the requested time.
  sequence.add_double(kOfxImageEffectPropFrameRange, 2, {request.time, request.time});
  sequence.add_double(kOfxImageEffectPropFrameStep, 1, {1});
  sequence.add_int(kOfxPropIsInteractive, 1, {0});
  add_gpu_arguments(sequence, host, render.opencl);

  PropertySet in("render arguments");
  in.add_double(kOfxPropTime, 1, {request.time});
  // The upper bounds are exclusive: without a window, a 640x480 output gives 0, 0, 640, 480.
  const OfxRectI window = request.window.value_or(OfxRectI{0, 0, width, height});
  in.add_int(kOfxImageEffectPropRenderWindow, 4, {window.x1, window.y1, window.x2, window.y2});
  in.add_string(kOfxImageEffectPropFieldToRender, 1, {kOfxImageFieldNone});
  add_gpu_arguments(in, host, render.opencl);

  const int before = live_images();
  RenderResult result;
  result.used_opencl = opencl;
  {
    CurrentRender current(&render);
    const std::string detail = "time " + std::to_string(request.time);
    if (request.sequence)
      plugin_.call(kOfxImageEffectActionBeginSequenceRender, effect_.get(), &sequence, nullptr, detail);
    result.status = plugin_.run(kOfxImageEffectActionRender, effect_.get(), &in, nullptr);
    // Counted before the sequence ends. With 2 images live before and 3 after the render action, 1
    // is unreleased.
    result.unreleased_images = live_images() - before;
    // The record is made here because it carries the image count, which is known only once the
    // action has returned.
    host.record(ActionRecord{kOfxImageEffectActionRender, effect_->target(), result.status,
                             detail + (opencl ? " opencl" : " host memory"), result.unreleased_images});
    if (request.sequence)
      plugin_.call(kOfxImageEffectActionEndSequenceRender, effect_.get(), &sequence, nullptr, detail);
  }
  if (render.output) result.output = to_host_image(*render.output);
  return result;
}

}  // namespace lumidrex::ofxhost
