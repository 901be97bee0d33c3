// A small effect for the host's tests, written on the support layer: RGB times "gain",
// optionally inverted (1 - value), alpha kept, on host memory or on OpenCL buffers. It
// posts log messages that let the tests see what it was told.

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// Describes the effect's clips and parameters to the host through GainFactory, which also creates
// a Gain for each instance. Gain logs its creation, its change calls and its renders, and reacts
// to user edits by changing other parameters. Its render() checks the output format, fetches both
// images and hands them to a GainProcessor, which works on slices of host memory or enqueues one
// OpenCL kernel. Kernels are shared by all instances, so both the map of kernels and the setting
// of their arguments go through one mutex.
#define CL_TARGET_OPENCL_VERSION 200
#include <CL/cl.h>

#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/ImageEffect.h"
#include "lumidrex/ofx/support/ImageProcessor.h"
#include "lumidrex/ofx/support/Plugin.h"

namespace {

// Global ids start at 0 within the render window, so the window's corner is added to reach the
// pixel in the whole image. With width 3 and a window starting at x 1, y 0, the first work item
// handles index 1. Source and destination use the same index, so both buffers need the same row
// layout.
const char* kKernel = R"(
__kernel void gain(__global const float4* src, __global float4* dst, int width, int x1, int y1,
                   float gain, int invert) {
  const int i = (get_global_id(1) + y1) * width + get_global_id(0) + x1;
  const float4 p = src[i];
  float3 c = p.xyz * gain;
  if (invert) c = (float3)(1.0f) - c;
  dst[i] = (float4)(c, p.w);
}
)";

// One built kernel per OpenCL context, as the render extension asks; released on unload.
std::mutex g_kernels_mutex;
// Holds one reference to each kernel. Code that gets a kernel from kernel_for() borrows it and
// must not release it.
std::map<cl_context, cl_kernel> g_kernels;

// Clears the map after releasing, so that a later render would build a new kernel instead of
// finding a dead handle.
void release_kernels() {
  std::lock_guard lock(g_kernels_mutex);
  for (auto& [context, kernel] : g_kernels) clReleaseKernel(kernel);
  g_kernels.clear();
}

cl_kernel kernel_for(cl_command_queue queue) {
  auto& kernels = g_kernels;
  cl_context context = nullptr;
  clGetCommandQueueInfo(queue, CL_QUEUE_CONTEXT, sizeof context, &context, nullptr);
  // Held through the build as well, so two threads that meet a new context do not both build for
  // it.
  std::lock_guard lock(g_kernels_mutex);
  if (auto it = kernels.find(context); it != kernels.end()) return it->second;
  cl_device_id device = nullptr;
  clGetCommandQueueInfo(queue, CL_QUEUE_DEVICE, sizeof device, &device, nullptr);
  cl_int status = CL_SUCCESS;
  cl_program program = clCreateProgramWithSource(context, 1, &kKernel, nullptr, &status);
  if (status != CL_SUCCESS || clBuildProgram(program, 1, &device, "", nullptr, nullptr) != CL_SUCCESS)
    OFX::throwSuiteStatusException(kOfxStatGPURenderFailed);
  cl_kernel kernel = clCreateKernel(program, "gain", &status);
  // The kernel keeps its own reference to the program, so the program can be let go here.
  clReleaseProgram(program);
  if (status != CL_SUCCESS) OFX::throwSuiteStatusException(kOfxStatGPURenderFailed);
  kernels[context] = kernel;
  return kernel;
}

// Holds the source by reference, so the image must outlive the processor.
class GainProcessor : public OFX::ImageProcessor {
 public:
  GainProcessor(OFX::ImageEffect& effect, OFX::Image& src, double gain, bool invert)
      : ImageProcessor(effect), src_(src), gain_(static_cast<float>(gain)), invert_(invert) {}

  // Runs on several threads at once, each with its own part of the render window, which is why the
  // counter is atomic. It counts parts handled on spawned threads, not distinct threads.
  void multiThreadProcessImages(OfxRectI window) override {
    if (OFX::MultiThread::isSpawnedThread()) ++spawned_;
    for (int y = window.y1; y < window.y2; ++y) {
      for (int x = window.x1; x < window.x2; ++x) {
        const auto* in = static_cast<const float*>(src_.getPixelAddress(x, y));
        auto* out = static_cast<float*>(_dstImg->getPixelAddress(x, y));
        // Results are not clamped: an input of 2.0 with gain 2 gives 4, or -3 when inverted.
        for (int c = 0; c < 3; ++c) out[c] = invert_ ? 1.0f - in[c] * gain_ : in[c] * gain_;
        out[3] = in[3];
      }
    }
  }

  void processImagesOpenCL() override {
    auto queue = static_cast<cl_command_queue>(_pOpenCLCmdQ);
    // Must come before the lock below: kernel_for() takes the same mutex, which is not recursive,
    // so calling it with the lock held would deadlock.
    cl_kernel kernel = kernel_for(queue);
    // For an OpenCL render the pixel data pointer is a buffer handle, not an address that can be
    // read here.
    cl_mem src = static_cast<cl_mem>(src_.getPixelData());
    cl_mem dst = static_cast<cl_mem>(_dstImg->getPixelData());
    // The width of the whole image, not of the window, because the kernel steps over full rows.
    const int width = _dstImg->getBounds().x2 - _dstImg->getBounds().x1;
    // Widened to int because the kernel declares an int, and the argument size has to match.
    const int invert = invert_;
    // Renders on other threads share the kernel: its arguments hold until the enqueue takes them.
    std::lock_guard lock(g_kernels_mutex);
    clSetKernelArg(kernel, 0, sizeof src, &src);
    clSetKernelArg(kernel, 1, sizeof dst, &dst);
    clSetKernelArg(kernel, 2, sizeof width, &width);
    clSetKernelArg(kernel, 3, sizeof _renderWindow.x1, &_renderWindow.x1);
    clSetKernelArg(kernel, 4, sizeof _renderWindow.y1, &_renderWindow.y1);
    clSetKernelArg(kernel, 5, sizeof gain_, &gain_);
    clSetKernelArg(kernel, 6, sizeof invert, &invert);
    // The window's size in pixels: a window of 1, 0, 3, 1 gives 2 x 1 work items. The call only
    // queues the work and does not wait for it.
    const size_t size[2] = {size_t(_renderWindow.x2 - _renderWindow.x1), size_t(_renderWindow.y2 - _renderWindow.y1)};
    if (clEnqueueNDRangeKernel(queue, kernel, 2, nullptr, size, nullptr, 0, nullptr, nullptr) != CL_SUCCESS)
      OFX::throwSuiteStatusException(kOfxStatGPURenderFailed);
  }

  int spawned() const { return spawned_; }

 private:
  OFX::Image& src_;
  float gain_;
  bool invert_;
  std::atomic<int> spawned_{0};
};

class Gain : public OFX::ImageEffect {
 public:
  explicit Gain(OfxImageEffectHandle handle) : ImageEffect(handle) {
    gain_ = fetchDoubleParam("gain");
    invert_ = fetchBooleanParam("invert");
    channels_ = fetchChoiceParam("channels");
    note_ = fetchStringParam("note");
    mirror_ = fetchDoubleParam("mirror");
    // Reading the values here shows whether stored ones were in place before creation. This is the
    // instance's first log line, which the change tests remove.
    log("created gain=" + number(gain_->getValue()) + " note=" + note_->getValue());
  }

  void beginChanged(OFX::InstanceChangeReason reason) override { log("begin " + std::to_string(reason)); }
  void endChanged(OFX::InstanceChangeReason reason) override { log("end " + std::to_string(reason)); }

  // Logs each call before looking at the reason, so plugin edits and time changes are visible too.
  // Only user edits go further, so the effect's own write to "mirror" sets off no more edits.
  void changedParam(const OFX::InstanceChangedArgs& args, const std::string& name) override {
    log("changed " + name + " " + std::to_string(args.reason) + " " + number(args.time));
    if (args.reason != OFX::eChangeUserEdit) return;
    // Uses the time of the change, which may differ from the host's current time.
    if (name == "gain") mirror_->setValue(gain_->getValueAtTime(args.time));
    if (name == "invert") note_->setIsSecret(!invert_->getValue());
    if (name == "reset") {
      gain_->deleteAllKeys();
      channels_->resetOptions();
      for (const char* option : {"Run", "Time", "Options"}) channels_->appendOption(option);
      // Renames the first of the new options, so the list ends as Running, Time, Options.
      channels_->setOption(0, "Running");
      mirror_->setEnabled(false);
    }
  }

  void render(const OFX::RenderArguments& args) override {
    auto* output = fetchClip(kOfxImageEffectOutputClipName);
    // Checked before fetching, because both paths treat a pixel as four floats.
    if (!output || output->getPixelDepth() != OFX::eBitDepthFloat || output->getPixelComponents() != OFX::ePixelComponentRGBA) {
      sendMessage(OFX::eMessageError, "format", "unsupported output");
      OFX::throwSuiteStatusException(kOfxStatErrUnsupported);
    }
    auto src = fetchClip(kOfxImageEffectSimpleSourceClipName)->fetchImage(args.time);
    auto dst = output->fetchImage(args.time);
    if (!src || !dst) OFX::throwSuiteStatusException(kOfxStatFailed);
    const double gain = gain_->getValueAtTime(args.time);
    // Logs both values because getValue() follows the host's current time, not the render's. With
    // keys 1 at 0 and 3 at 10, a render at 10 while the host stays at 0 logs 3 and 1.
    log("render gain_at_time=" + number(gain) + " gain_now=" + number(gain_->getValue()));
    GainProcessor processor(*this, *src, gain, invert_->getValue());
    // The destination, window and GPU arguments must be set before process(), which picks the path
    // and the area from them.
    processor.setDstImg(dst.get());
    processor.setRenderWindow(args.renderWindow);
    processor.setGPURenderArgs(args);
    processor.process();
    // Only host-memory renders are split into parts, so only they have a count to report.
    if (!args.isEnabledOpenCLRender) log("spawned " + std::to_string(processor.spawned()));
  }

 private:
  // %g drops trailing zeros, so 3.0 is logged as "3", the form the tests compare with. Its six
  // significant digits fit well within the buffer.
  static std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  void log(const std::string& text) { sendMessage(OFX::eMessageLog, "", text); }

  OFX::DoubleParam* gain_;
  OFX::BooleanParam* invert_;
  OFX::ChoiceParam* channels_;
  OFX::StringParam* note_;
  OFX::DoubleParam* mirror_;
};

class GainFactory : public OFX::PluginFactoryHelper<GainFactory> {
 public:
  GainFactory() : PluginFactoryHelper("org.lumidrex.test.gain", 1, 2) {}

  // The kernels belong to no instance, so they are released when the whole plugin goes.
  void unload() override { release_kernels(); }

  void describe(OFX::ImageEffectDescriptor& desc) override {
    desc.setLabels("Gain", "Gain short", "Gain long");
    desc.setVersion(1, 2, 3, 4, "org.lumidrex.test.gain");
    desc.setPluginGrouping("Tests");
    desc.addSupportedContext(OFX::eContextFilter);
    desc.addSupportedContext(OFX::eContextGeneral);
    desc.addSupportedBitDepth(OFX::eBitDepthFloat);
    // Without tiles the host supplies whole images, which suits the kernel's indexing from the
    // image's first pixel.
    desc.setSupportsTiles(false);
    // Different instances may render at the same time, which is why the shared kernels need a
    // lock.
    desc.setRenderThreadSafety(OFX::eRenderInstanceSafe);
    desc.setSupportsOpenCLBuffersRender(true);
  }

  // Ignores the context, so filter and general get the same clips and parameters.
  void describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum) override {
    for (const char* name : {kOfxImageEffectSimpleSourceClipName, kOfxImageEffectOutputClipName}) {
      auto* clip = desc.defineClip(name);
      clip->addSupportedComponent(OFX::ePixelComponentRGBA);
      clip->setSupportsTiles(false);
    }
    auto* page = desc.definePageParam("gainPage");
    page->setLabels("Gain", "Gain", "Gain page");
    page->setHint("Gain page");
    auto* group = desc.defineGroupParam("extras");

    auto* gain = desc.defineDoubleParam("gain");
    gain->setLabels("Gain", "G", "Gain factor");
    gain->setHint("Multiplies RGB");
    gain->setScriptName("gainScript");
    gain->setDefault(1);
    gain->setRange(0, 4);
    // The slider shows 0 to 2, while values up to 4 remain valid.
    gain->setDisplayRange(0, 2);
    gain->setIncrement(0.01);
    gain->setDigits(3);
    gain->setDoubleType(OFX::eDoubleTypeScale);
    page->addChild(*gain);

    auto* invert = desc.defineBooleanParam("invert");
    invert->setLabel("Invert");
    invert->setAnimates(false);
    invert->setEvaluateOnChange(true);
    page->addChild(*invert);

    auto* channels = desc.defineChoiceParam("channels");
    channels->setLabel("Channels");
    channels->setHint("Which channels");
    channels->appendOption("All", "every channel");
    channels->appendOption("Red");
    page->addChild(*channels);

    auto* note = desc.defineStringParam("note");
    // Hidden at first; a user edit that turns "invert" on reveals it.
    note->setIsSecret(true);
    note->setAnimates(false);
    note->setIsPersistant(true);
    note->setDefault("");
    page->addChild(*note);

    // The same page a second time: its children continue.
    auto* again = desc.definePageParam("gainPage");
    auto* centre = desc.defineDouble2DParam("centre");
    centre->setLabel("Centre");
    centre->setDefault(0.25, -0.5);
    centre->setRange(-1, -1, 1, 1);
    centre->setIncrement(0.01);
    // The native handle is requested only where the host says it has one.
    if (centre->getHostHasNativeOverlayHandle()) centre->setUseHostNativeOverlayHandle(true);
    again->addChild(*centre);

    auto* mode = desc.defineStrChoiceParam("mode");
    mode->appendOption("fast", "Fast");
    mode->appendOption("slow", "Slow");
    // The default names the option by its string, not by its position in the list.
    mode->setDefault("slow");
    mode->setParent(*group);
    again->addChild(*mode);

    auto* reset = desc.definePushButtonParam("reset");
    reset->setLabels("Reset", "Reset", "Reset");
    again->addChild(*reset);

    auto* mirror = desc.defineDoubleParam("mirror");
    // Matches the default of "gain", so the two start out equal.
    mirror->setDefault(1);
    again->addChild(*mirror);
  }

  OFX::ImageEffect* createInstance(OfxImageEffectHandle handle, OFX::ContextEnum) override { return new Gain(handle); }
};

}  // namespace

namespace OFX::Plugin {

void getPluginIDs(OFX::PluginFactoryArray& ids) {
  // Static, because the list keeps only a pointer and the factory must outlive this call.
  static GainFactory factory;
  ids.push_back(&factory);
}

}  // namespace OFX::Plugin
