#pragma once
// What one render call shares with the image effect suite: the pixel buffers handed to the
// plug-in, in host memory or as OpenCL buffers of the host's context.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "lumidrex/ofxhost/Image.h"
#include "lumidrex/ofxhost/OpenCLContext.h"
#include "lumidrex/ofxhost/PropertySet.h"

namespace lumidrex::ofxhost {

class Instance;

// Pixels of one image in a clip's depth and components, rows bottom-up and packed.
struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::string depth;
  std::string components;
  int row_bytes = 0;
  std::vector<unsigned char> bytes;
  cl_mem device = nullptr;  // set on the OpenCL path
  OpenCLContext* opencl = nullptr;

  PixelBuffer() = default;
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;
  ~PixelBuffer();
};

// Converts a float RGBA frame into a clip's depth and components.
std::shared_ptr<PixelBuffer> make_buffer(const HostImage& image, const std::string& depth,
                                         const std::string& components);
// The buffer's pixels as float RGBA (downloaded first on the OpenCL path).
HostImage to_host_image(PixelBuffer& buffer);
// Moves the pixels into a new buffer of the host's OpenCL context.
void upload(PixelBuffer& buffer, OpenCLContext& opencl);

// The render running on this thread (and on the threads it spawned through the suite).
struct RenderContext {
  Instance* instance = nullptr;
  OpenCLContext* opencl = nullptr;  // set when the render uses OpenCL
  double time = 0;
  std::shared_ptr<PixelBuffer> output;
  std::mutex mutex;
  std::map<std::pair<std::string, double>, std::shared_ptr<PixelBuffer>> inputs;
};

RenderContext*& current_render();

// An image property set handed to the plug-in; it keeps its pixels alive.
class ImageProps : public PropertySet {
 public:
  ImageProps(Instance& owner, std::shared_ptr<PixelBuffer> buffer, const std::string& premultiplication,
             const std::string& id);
  Instance& owner;
  std::shared_ptr<PixelBuffer> buffer;
};

}  // namespace lumidrex::ofxhost
