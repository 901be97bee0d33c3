/*
 * Wraps the property sets and clip handles of an OFX host in C++ objects. A ClipDescriptor writes
 * what the plug-in declares about a clip, while a Clip reads the clip's current state and fetches
 * frames from it. A fetched frame arrives as an Image, which owns the host's image handle and
 * gives it back when destroyed, so pixel pointers must not outlive it. Formats and bounds are not
 * cached: each getter asks the property set again and turns the host's strings into enums.
 */
#include "lumidrex/ofx/support/Clip.h"

#include "SharedProperties.h"
#include "lumidrex/ofx/api/OpenCLRender.h"
#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/Host.h"

namespace OFX {
namespace {

// Components without a fixed layout here, such as none or custom, count as 0.
int component_count(PixelComponentEnum components) {
  switch (components) {
    case ePixelComponentRGBA: return 4;
    case ePixelComponentRGB: return 3;
    case ePixelComponentAlpha: return 1;
    default: return 0;
  }
}

int bytes_per_component(BitDepthEnum depth) {
  switch (depth) {
    case eBitDepthUByte: return 1;
    case eBitDepthUShort:
    case eBitDepthHalf: return 2;
    case eBitDepthFloat: return 4;
    default: return 0;
  }
}

// A rectangle property must hold exactly four values, in the order x1, y1, x2, y2. Any other count
// gives an empty rectangle, for which getPixelAddress finds no pixel.
OfxRectI rect_i(const PropertySet& props, const char* property) {
  const auto v = props.propGetIntN(property);
  return v.size() == 4 ? OfxRectI{v[0], v[1], v[2], v[3]} : OfxRectI{0, 0, 0, 0};
}

}  // namespace

ClipDescriptor::ClipDescriptor(std::string name, OfxPropertySetHandle props) : name_(std::move(name)), props_(props) {}

void ClipDescriptor::setLabels(const std::string& label, const std::string& shortLabel, const std::string& longLabel) {
  Private::setLabels(props_, label, shortLabel, longLabel);
}

void ClipDescriptor::addSupportedComponent(PixelComponentEnum components) {
  // Appends to the property, so call it once for each component type the clip accepts.
  props_.propAppendString(kOfxImageEffectPropSupportedComponents, mapPixelComponentEnumToString(components));
}

void ClipDescriptor::setTemporalClipAccess(bool access) {
  props_.propSetInt(kOfxImageEffectPropTemporalClipAccess, access);
}

void ClipDescriptor::setOptional(bool optional) { props_.propSetInt(kOfxImageClipPropOptional, optional); }

void ClipDescriptor::setSupportsTiles(bool tiles) { props_.propSetInt(kOfxImageEffectPropSupportsTiles, tiles); }

void ClipDescriptor::setIsMask(bool mask) { props_.propSetInt(kOfxImageClipPropIsMask, mask); }

Image::Image(OfxPropertySetHandle props) : props_(props) {}

Image::~Image() {
  // Uses the suite pointer directly and checks it, so an image destroyed while no suite is set
  // skips the release.
  if (props_.isValid() && Private::gEffectSuite) Private::gEffectSuite->clipReleaseImage(props_.propSetHandle());
}

void* Image::getPixelData() const { return props_.propGetPointer(kOfxImagePropData); }
OfxRectI Image::getBounds() const { return rect_i(props_, kOfxImagePropBounds); }
OfxRectI Image::getRegionOfDefinition() const { return rect_i(props_, kOfxImagePropRegionOfDefinition); }
int Image::getRowBytes() const { return props_.propGetInt(kOfxImagePropRowBytes, 0, false); }

BitDepthEnum Image::getPixelDepth() const {
  // An empty string becomes eBitDepthNone and an unknown one eBitDepthCustom; bytes_per_component
  // gives 0 for both.
  return mapBitDepthStringToEnum(props_.propGetString(kOfxImageEffectPropPixelDepth));
}

PixelComponentEnum Image::getPixelComponents() const {
  return mapPixelComponentStringToEnum(props_.propGetString(kOfxImageEffectPropComponents));
}

int Image::getPixelComponentCount() const { return component_count(getPixelComponents()); }

PreMultiplicationEnum Image::getPreMultiplication() const {
  return mapPreMultiplicationStringToEnum(props_.propGetString(kOfxImageEffectPropPreMultiplication, 0, false));
}

OfxPointD Image::getRenderScale() const {
  // Index 0 is the horizontal scale and index 1 the vertical one.
  return {props_.propGetDouble(kOfxImageEffectPropRenderScale, 0, false),
          props_.propGetDouble(kOfxImageEffectPropRenderScale, 1, false)};
}

double Image::getPixelAspectRatio() const { return props_.propGetDouble(kOfxImagePropPixelAspectRatio, 0, false); }

std::string Image::getUniqueIdentifier() const {
  return props_.propGetString(kOfxImagePropUniqueIdentifier, 0, false);
}

void* Image::getOpenCLImage() const { return props_.propGetPointer(kOfxImageEffectPropOpenCLImage, 0, false); }

void* Image::getPixelAddress(int x, int y) const {
  const auto bounds = getBounds();
  // Bounds are half open: x1 and y1 belong to the image, x2 and y2 do not. This test also keeps
  // both offsets below from being negative in pixels.
  if (x < bounds.x1 || x >= bounds.x2 || y < bounds.y1 || y >= bounds.y2) return nullptr;
  auto* data = static_cast<unsigned char*>(getPixelData());
  if (!data) return nullptr;
  const long pixel_bytes = long{getPixelComponentCount()} * bytes_per_component(getPixelDepth());
  // Coordinates are relative to the corner of the bounds, not to zero, and rows are stepped by the
  // host's row bytes, which may include padding or be negative. With bounds starting at (10, 5)
  // and RGBA float pixels of 4 * 4 = 16 bytes, point (12, 6) lies one row plus 32 bytes after the
  // data pointer.
  return data + long{y - bounds.y1} * getRowBytes() + long{x - bounds.x1} * pixel_bytes;
}

Clip::Clip(std::string name, OfxImageClipHandle handle, OfxPropertySetHandle props)
    : name_(std::move(name)), handle_(handle), props_(props) {}

BitDepthEnum Clip::getPixelDepth() const {
  return mapBitDepthStringToEnum(props_.propGetString(kOfxImageEffectPropPixelDepth));
}

PixelComponentEnum Clip::getPixelComponents() const {
  return mapPixelComponentStringToEnum(props_.propGetString(kOfxImageEffectPropComponents));
}

int Clip::getPixelComponentCount() const { return component_count(getPixelComponents()); }

BitDepthEnum Clip::getUnmappedPixelDepth() const {
  // The unmapped values describe the clip before the host converts it to a format the plug-in
  // supports, so they can differ from getPixelDepth.
  return mapBitDepthStringToEnum(props_.propGetString(kOfxImageClipPropUnmappedPixelDepth));
}

PixelComponentEnum Clip::getUnmappedPixelComponents() const {
  return mapPixelComponentStringToEnum(props_.propGetString(kOfxImageClipPropUnmappedComponents));
}

PreMultiplicationEnum Clip::getPreMultiplication() const {
  return mapPreMultiplicationStringToEnum(props_.propGetString(kOfxImageEffectPropPreMultiplication));
}

bool Clip::isConnected() const { return props_.propGetInt(kOfxImageClipPropConnected) != 0; }
double Clip::getPixelAspectRatio() const { return props_.propGetDouble(kOfxImagePropPixelAspectRatio); }
double Clip::getFrameRate() const { return props_.propGetDouble(kOfxImageEffectPropFrameRate); }

OfxRangeD Clip::getFrameRange() const {
  return {props_.propGetDouble(kOfxImageEffectPropFrameRange, 0), props_.propGetDouble(kOfxImageEffectPropFrameRange, 1)};
}

OfxRectD Clip::getRegionOfDefinition(double time) const {
  OfxRectD bounds{0, 0, 0, 0};
  // The rectangle is returned only if the status check does not throw.
  throwSuiteStatusException(Private::imageEffectSuite().clipGetRegionOfDefinition(handle_, time, &bounds));
  return bounds;
}

// A null region leaves the choice of area to the host.
std::unique_ptr<Image> Clip::fetchImage(double time) const { return fetch(time, nullptr); }

std::unique_ptr<Image> Clip::fetchImage(double time, const OfxRectD& region) const { return fetch(time, &region); }

std::unique_ptr<Image> Clip::fetch(double time, const OfxRectD* region) const {
  OfxPropertySetHandle image = nullptr;
  const OfxStatus status = Private::imageEffectSuite().clipGetImage(handle_, time, region, &image);
  // Must come before the status check: in OFX this status means that the clip has no image at this
  // time or region, which is an ordinary result. Callers therefore have to test the returned
  // pointer.
  if (status == kOfxStatFailed) return nullptr;
  throwSuiteStatusException(status);
  // A null handle also gives nullptr; otherwise the new Image takes over the duty to release it.
  return image ? std::make_unique<Image>(image) : nullptr;
}

}  // namespace OFX
