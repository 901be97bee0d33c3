/*
 * Takes one frame through upload, film pipeline and download on an OpenCL queue. set_images
 * fetches and checks the images and picks the queue; it stores a failure instead of throwing, and
 * process throws it before any GPU work. process then runs preProcess, processImagesOpenCL and
 * postProcess in that order, since the later steps use the textures of the earlier ones. An
 * ordinary pipeline error still lets the source be copied to the output before it is thrown, while
 * a texture memory error ends the frame at once.
 */
#include "lumidrex/ofx/plugin/Processor.h"

#include <atomic>
#include <ctime>
#include <exception>
#include <new>

#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/ofx/plugin/DeviceQueue.h"
#include "lumidrex/ofx/plugin/FilmRender.h"
#include "lumidrex/ofx/plugin/FrameObserver.h"
#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/Log.h"

namespace lumidrex::ofx {
namespace {

// When the last texture memory warning went to the host, for every instance of the process.
std::atomic<std::int64_t> memory_report_time{0};

bool float_rgba(OFX::BitDepthEnum depth, OFX::PixelComponentEnum components) {
  return depth == OFX::eBitDepthFloat && components == OFX::ePixelComponentRGBA;
}

}  // namespace

Processor::Processor(OFX::ImageEffect& effect, const State& state) : ImageProcessor(effect), state_(state) {}

Processor::~Processor() {
  // The textures go before the queue they were made on is returned; left to member destruction,
  // they would be released only after this body.
  upload_.reset();
  destination_.reset();
  if (queue_borrowed_) return_own_queue(command_queue_);
}

void Processor::set_images(OFX::Clip* source_clip, OFX::Clip* output_clip, const OFX::RenderArguments& args) {
  try {
    set_up(source_clip, output_clip, args);
  } catch (const RenderFailure& e) {
    setup_failure_ = e;
  } catch (const OFX::Exception::Suite& e) {
    setup_failure_ = RenderFailure(e.status(), e.what());
  } catch (const std::bad_alloc& e) {
    setup_failure_ = RenderFailure(kOfxStatErrMemory, e.what());
  } catch (const std::exception& e) {
    setup_failure_ = RenderFailure(kOfxStatFailed, e.what());
  } catch (...) {
    setup_failure_ = RenderFailure(kOfxStatFailed, "unknown...");
  }
  if (!setup_failure_) return;
  OFX::Log::error(true, "Processing error: %s", setup_failure_->what());
  // On failure the queue goes back at once, and clearing the flag keeps the destructor from
  // returning it a second time.
  if (queue_borrowed_) return_own_queue(command_queue_);
  command_queue_ = nullptr;
  queue_borrowed_ = false;
}

void Processor::set_up(OFX::Clip* source_clip, OFX::Clip* output_clip, const OFX::RenderArguments& args) {
  source_clip_ = source_clip;
  if (!source_clip || !output_clip) throw RenderFailure(kOfxStatFailed, "the effect has no Source or no Output clip");
  source_image_ = source_clip->fetchImage(args.time);
  output_image_ = output_clip->fetchImage(args.time);
  setGPURenderArgs(args);
  setRenderWindow(args.renderWindow);
  // Compares the clips before the image pointers are tested, so a format mismatch is reported even
  // when an image is missing.
  if (source_clip->getPixelDepth() != output_clip->getPixelDepth() ||
      source_clip->getPixelComponents() != output_clip->getPixelComponents()) {
    OFX::Log::error(true, " *** Processor::Processor depth failed...");
    throw RenderFailure(kOfxStatErrUnsupported, OFX::mapStatusToString(kOfxStatErrUnsupported));
  }
  if (!source_image_ || !output_image_)
    throw RenderFailure(kOfxStatFailed, source_image_ ? "no output image at the render time"
                                                      : "no source image at the render time");
  for (const auto* image : {source_image_.get(), output_image_.get()})
    if (!float_rgba(image->getPixelDepth(), image->getPixelComponents()))
      throw RenderFailure(kOfxStatErrUnsupported, OFX::mapStatusToString(kOfxStatErrUnsupported));
  setDstImg(output_image_.get());

  // The host's queue is used only if OpenCL rendering is enabled and a queue was passed; the
  // images are then treated as device buffers. Otherwise their data is taken as host memory and a
  // queue is borrowed.
  const bool host_queue = _isEnabledOpenCLRender && _pOpenCLCmdQ;
  if (host_queue) {
    command_queue_ = _pOpenCLCmdQ;
  } else {
    command_queue_ = borrow_own_queue();
    // A failed borrow leaves the flag false, so a null queue is not handed back later.
    queue_borrowed_ = command_queue_ != nullptr;
    // No device at all is a missing driver; devices whose queues all stayed busy are not.
    if (!command_queue_)
      throw RenderFailure(kOfxStatFailed, own_device_count() == 0
                                              ? kNoOpenCLDeviceMessage
                                              : "GPU processing mode should be enabled with OpenCL");
  }
  source_ = HostFrame::of(*source_image_, host_queue);
  output_ = HostFrame::of(*output_image_, host_queue);
  check_frame(command_queue_, source_, "source");
  check_frame(command_queue_, output_, "output");
}

void Processor::process() {
  if (setup_failure_) throw *setup_failure_;
  try {
    preProcess();
    processImagesOpenCL();
    postProcess();
  } catch (const texture::memory_exception& e) {
    // Reached from the upload and the download; a memory error within the pipeline is handled in
    // processImagesOpenCL.
    memory_failure("process", e.what());
  }
  if (pipeline_failure_) throw *pipeline_failure_;
}

void Processor::preProcess() {
  upload_ = std::make_unique<Image2Texture>(command_queue_, source_, state_.input.precision_half, upload_kernel_,
                                            false, "");
  // Takes the description of the uploaded texture, so the pipeline writes into a texture that
  // matches its source.
  destination_ = TexturePool::shared().texture(command_queue_, upload_->get_texture()->get_desc());
}

void Processor::processImagesOpenCL() {
  // processed_ stays false here, so postProcess downloads the uploaded source itself.
  if (!state_.enabled) return;
  try {
    // A new pipeline for every frame: its build flags and masks follow this frame's State.
    observe_frame(_effect, state_);
    render_film(command_queue_, state_, upload_->get_texture(), destination_);
    processed_ = true;
  } catch (const texture::memory_exception& e) {
    // This throws out of the handler, and the sibling handlers below do not catch it, so
    // postProcess is skipped.
    memory_failure("processImagesCUDA", e.what());
  } catch (const std::exception& e) {
    OFX::Log::error(true, "Processing error: %s", e.what());
    pipeline_failure_ = RenderFailure(kOfxStatFailed, e.what());
  } catch (...) {
    OFX::Log::error(true, "Processing error: %s", "unknown...");
    pipeline_failure_ = RenderFailure(kOfxStatFailed, "unknown...");
  }
}

void Processor::postProcess() {
  // Without a pipeline result the output becomes a copy of the source.
  const auto& result = processed_ && destination_ ? destination_ : upload_->get_texture();
  // The texture covers the source's bounds, so an output with other bounds receives only the
  // shared part.
  ImageFromTexture(command_queue_, output_, result, source_.bounds, state_.input.precision_half, download_kernel_,
                   wait_until_completed_, "");
  upload_.reset();
  destination_.reset();
}

void Processor::memory_failure(const char* where, const std::string& text) {
  OFX::Log::error(true, "Processing [%s] error: TEXTURE MEMORY ERROR %s", where, text.c_str());
  // Only the message to the host depends on memory_warning_due; the log line and the exception
  // come each time.
  if (memory_warning_due(memory_report_time, static_cast<std::int64_t>(std::time(nullptr))))
    _effect.sendMessage(OFX::eMessageWarning, text, text);
  throw RenderFailure(kOfxStatErrMemory, text);
}

}  // namespace lumidrex::ofx
