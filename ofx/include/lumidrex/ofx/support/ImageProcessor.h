#pragma once
// Base of the objects that render one frame: the destination image, the render window and
// the GPU arguments of the render call, and a processing flow that a subclass may replace.

#include "lumidrex/ofx/support/ImageEffect.h"
#include "lumidrex/ofx/support/MultiThread.h"

namespace OFX {

class ImageProcessor : public MultiThread::Processor {
 public:
  explicit ImageProcessor(ImageEffect& effect);
  ~ImageProcessor() override;

  void setDstImg(Image* image) { _dstImg = image; }
  void setRenderWindow(const OfxRectI& window) { _renderWindow = window; }
  // Takes the OpenCL, CUDA and Metal flags and queues of the render call.
  void setGPURenderArgs(const RenderArguments& args);

  // Splits the render window into horizontal bands, one per thread.
  void multiThreadFunction(unsigned int threadId, unsigned int nThreads) override;

  virtual void preProcess() {}
  // The GPU paths report "<name> not implemented" and raise kOfxStatErrUnsupported
  // unless a subclass provides them.
  virtual void processImagesOpenCL();
  virtual void processImagesCUDA();
  virtual void processImagesMetal();
  // One band of the CPU path.
  virtual void multiThreadProcessImages(OfxRectI window);
  virtual void postProcess() {}
  // preProcess, then the enabled GPU path or the CPU path over the host's threads, then
  // postProcess. Nothing happens without a destination image or with an empty window.
  virtual void process();

 protected:
  ImageEffect& _effect;
  Image* _dstImg = nullptr;
  OfxRectI _renderWindow{0, 0, 0, 0};
  bool _isEnabledOpenCLRender = false;
  bool _isEnabledCudaRender = false;
  bool _isEnabledMetalRender = false;
  void* _pOpenCLCmdQ = nullptr;
  void* _pCudaStream = nullptr;
  void* _pMetalCmdQ = nullptr;
};

}  // namespace OFX
