/*
 * Runs an image operation over a render window, either through one GPU route or on the CPU in
 * horizontal bands. The caller sets the destination, the window and the GPU arguments, then calls
 * process, which puts preProcess and postProcess around the chosen route. On the CPU route
 * multiThread calls back into multiThreadFunction, which works out the rows for one thread.
 */
#include "lumidrex/ofx/support/ImageProcessor.h"

#include <algorithm>

#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/Log.h"

namespace OFX {
namespace {

[[noreturn]] void not_implemented(const char* name) {
  Log::error(true, "%s not implemented", name);
  throw Exception::Suite(kOfxStatErrUnsupported);
}

}  // namespace

ImageProcessor::ImageProcessor(ImageEffect& effect) : _effect(effect) {}

ImageProcessor::~ImageProcessor() = default;

void ImageProcessor::setGPURenderArgs(const RenderArguments& args) {
  _isEnabledOpenCLRender = args.isEnabledOpenCLRender;
  // A queue or stream is kept only when its route is enabled; otherwise it is null.
  _pOpenCLCmdQ = args.isEnabledOpenCLRender ? args.pOpenCLCmdQ : nullptr;
  _isEnabledCudaRender = args.isEnabledCudaRender;
  _pCudaStream = args.isEnabledCudaRender ? args.pCudaStream : nullptr;
  _isEnabledMetalRender = args.isEnabledMetalRender;
  _pMetalCmdQ = args.isEnabledMetalRender ? args.pMetalCmdQ : nullptr;
}

void ImageProcessor::multiThreadFunction(unsigned int threadId, unsigned int nThreads) {
  const int rows = _renderWindow.y2 - _renderWindow.y1;
  if (rows <= 0 || nThreads == 0) return;
  // Rounds up so that no row is left over: 10 rows on 4 threads give 3 each, in bands 0-3, 3-6,
  // 6-9 and 9-10.
  const int per = (rows + static_cast<int>(nThreads) - 1) / static_cast<int>(nThreads);
  OfxRectI band = _renderWindow;
  band.y1 = _renderWindow.y1 + static_cast<int>(threadId) * per;
  band.y2 = std::min(band.y1 + per, _renderWindow.y2);
  // With 2 rows on 4 threads, the last two bands are empty and are skipped.
  if (band.y1 < band.y2) multiThreadProcessImages(band);
}

void ImageProcessor::processImagesOpenCL() { not_implemented("processImagesOpenCL"); }
void ImageProcessor::processImagesCUDA() { not_implemented("processImagesCUDA"); }
void ImageProcessor::processImagesMetal() { not_implemented("processImagesMetal"); }
void ImageProcessor::multiThreadProcessImages(OfxRectI) { not_implemented("multiThreadProcessImages"); }

void ImageProcessor::process() {
  if (!_dstImg || _renderWindow.x2 <= _renderWindow.x1 || _renderWindow.y2 <= _renderWindow.y1) return;
  preProcess();
  // One route runs, tried in this order, so OpenCL wins if several are enabled.
  if (_isEnabledOpenCLRender)
    processImagesOpenCL();
  else if (_isEnabledCudaRender)
    processImagesCUDA();
  else if (_isEnabledMetalRender)
    processImagesMetal();
  else
    multiThread();
  postProcess();
}

}  // namespace OFX
