#pragma once
// Clips and the images fetched from them.

#include <memory>
#include <string>

#include "lumidrex/ofx/api/ImageEffect.h"
#include "lumidrex/ofx/support/Enums.h"
#include "lumidrex/ofx/support/PropertySet.h"

namespace OFX {

class ClipDescriptor {
 public:
  ClipDescriptor(std::string name, OfxPropertySetHandle props);

  const std::string& getName() const { return name_; }
  PropertySet& getPropertySet() { return props_; }

  void setLabels(const std::string& label, const std::string& shortLabel, const std::string& longLabel);
  void addSupportedComponent(PixelComponentEnum components);
  void setTemporalClipAccess(bool access);
  void setOptional(bool optional);
  void setSupportsTiles(bool tiles);
  void setIsMask(bool mask);

 private:
  std::string name_;
  PropertySet props_;
};

// One image of a clip, released to the host when destroyed. The pixel data is host memory,
// or a cl_mem buffer when the render uses OpenCL.
class Image {
 public:
  explicit Image(OfxPropertySetHandle props);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  PropertySet& getPropertySet() { return props_; }
  void* getPixelData() const;
  OfxRectI getBounds() const;
  OfxRectI getRegionOfDefinition() const;
  int getRowBytes() const;
  BitDepthEnum getPixelDepth() const;
  PixelComponentEnum getPixelComponents() const;
  int getPixelComponentCount() const;
  PreMultiplicationEnum getPreMultiplication() const;
  OfxPointD getRenderScale() const;
  double getPixelAspectRatio() const;
  std::string getUniqueIdentifier() const;
  // The OpenCL image (cl_mem) when the host renders with OpenCL images, else null.
  void* getOpenCLImage() const;
  // Host memory only: the address of pixel (x, y), null outside the bounds.
  void* getPixelAddress(int x, int y) const;

 private:
  PropertySet props_;
};

class Clip {
 public:
  Clip(std::string name, OfxImageClipHandle handle, OfxPropertySetHandle props);

  const std::string& name() const { return name_; }
  OfxImageClipHandle getHandle() const { return handle_; }
  PropertySet& getPropertySet() { return props_; }

  BitDepthEnum getPixelDepth() const;
  PixelComponentEnum getPixelComponents() const;
  int getPixelComponentCount() const;
  BitDepthEnum getUnmappedPixelDepth() const;
  PixelComponentEnum getUnmappedPixelComponents() const;
  PreMultiplicationEnum getPreMultiplication() const;
  bool isConnected() const;
  double getPixelAspectRatio() const;
  double getFrameRate() const;
  OfxRangeD getFrameRange() const;
  OfxRectD getRegionOfDefinition(double time) const;

  // Null when the host has no image at that time; other failures raise.
  std::unique_ptr<Image> fetchImage(double time) const;
  std::unique_ptr<Image> fetchImage(double time, const OfxRectD& region) const;

 private:
  std::unique_ptr<Image> fetch(double time, const OfxRectD* region) const;

  std::string name_;
  OfxImageClipHandle handle_;
  PropertySet props_;
};

}  // namespace OFX
