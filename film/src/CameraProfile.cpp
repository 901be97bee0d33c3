/*
 * Turns the first payload of a profile file into a 3D table transform for one command queue,
 * colour space and kind. load reads the payload into a temporary input and passes it to
 * make_transform, which FilmProfile also calls, so a change there affects both profile types.
 */
#include "lumidrex/film/CameraProfile.h"

#include <vector>

#include "lumidrex/catalogue/XmpLutFile.h"
#include "lumidrex/gpu/CLutInput.h"
#include "lumidrex/gpu/CLutTransform.h"

namespace lumidrex {

CameraProfile::CameraProfile(const void* command_queue, const StreamColorSpace& color_space, std::int32_t kind)
    : Command(command_queue, default_wait_until_completed), color_space_(color_space), kind_(kind) {}

CameraProfile::~CameraProfile() = default;

Error CameraProfile::load(const platform::XmpLutFile& file) {
  const auto& payloads = file.get_payloads();
  CLutSquareInput input(get_command_queue());
  // front() on an empty list would be undefined, so a file without payloads passes a default
  // Payload instead.
  const Error error = input.load_from_image(payloads.empty() ? platform::XmpLutFile::Payload() : payloads.front());
  if (error) return error;
  transform_ = make_transform(get_command_queue(), input, CLut::Type::lut_3d, 0, color_space_, kind_);
  return ok();
}

std::unique_ptr<CLutTransform> CameraProfile::make_transform(const void* command_queue, const CLut& input,
                                                             CLut::Type type, std::size_t size,
                                                             const StreamColorSpace& color_space, std::int32_t kind) {
  // kind carries a transform direction as a plain integer.
  return std::make_unique<CLutTransform>(command_queue, input, type, size, color_space,
                                         static_cast<QVRT_TransformDirection>(kind), default_wait_until_completed,
                                         std::string());
}

}  // namespace lumidrex
