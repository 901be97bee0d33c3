#pragma once
// A camera profile on the GPU: the square LUT image of a .clut file converted to a 3D LUT.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "lumidrex/core/Error.h"
#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/gpu/CLut.h"
#include "lumidrex/gpu/Command.h"

namespace lumidrex {

class CLutTransform;

namespace platform {
class XmpLutFile;
}

class CameraProfile : public Command {
 public:
  // kind: an integer of the caller's (the camera profile kernel passes 2); part of the cache key.
  CameraProfile(const void* command_queue, const StreamColorSpace& color_space, std::int32_t kind);
  ~CameraProfile() override;
  CameraProfile(const CameraProfile&) = delete;
  CameraProfile& operator=(const CameraProfile&) = delete;

  // Decodes the file's one payload as a square LUT image and converts it to a 3D LUT of its
  // own size. A payload that does not decode returns the LUT input's error and leaves the
  // transform empty; GPU failures throw.
  Error load(const platform::XmpLutFile& file);

  // Empty before a successful load.
  std::shared_ptr<CLutTransform> get_transform() const { return transform_; }
  const StreamColorSpace& get_color_space() const { return color_space_; }
  std::int32_t get_kind() const { return kind_; }

  // Conversion of an input LUT (a square LUT image; size 0 keeps its size) with the library's
  // default wait flag and the embedded program; kind travels as the conversion's direction.
  static std::unique_ptr<CLutTransform> make_transform(const void* command_queue, const CLut& input,
                                                       CLut::Type type, std::size_t size,
                                                       const StreamColorSpace& color_space, std::int32_t kind);

 private:
  StreamColorSpace color_space_;
  std::int32_t kind_;
  std::shared_ptr<CLutTransform> transform_;
};

}  // namespace lumidrex
