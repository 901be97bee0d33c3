/*
 * Applies a camera profile to the frame through a lookup texture. set_state() fetches the profile
 * from the shared cache, and process() runs the lookup when the profile has a texture or passes
 * the picture through unchanged when it has none. pointwise_arguments() offers the same lookup to
 * a caller that merges it into a pass of its own.
 */
#include "lumidrex/film/effects/CameraProfile.h"

#include "lumidrex/film/CameraProfileCache.h"
#include "lumidrex/gpu/CLutTransform.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_lumidrex_camera_profile";
}

CameraProfileKernel::CameraProfileKernel(const void* command_queue, const State& state,
                                         const std::shared_ptr<TextureHolder>& source,
                                         const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                         const std::string& library_path)
    : StateKernel(command_queue, kKernelName, State{}, source, destination, wait_until_completed, library_path) {
  set_reads_own_texel_only(true);
  // The base is built with a default State, and the real one goes through this class's
  // set_state(), which is where the profile is fetched.
  set_state(state);
}

CameraProfileKernel::~CameraProfileKernel() = default;

void CameraProfileKernel::set_state(const State& state) {
  StateKernel::set_state(state);
  const auto& profile = state_.input.camera.profile;
  // The stored relative path is normalised and must stay inside its storage folder.
  profile_ = CameraProfileCache::instance().get_in_storage(get_command_queue(), profile.storage_dir_path,
                                                           profile.local_path, profile.cache_dir_path,
                                                           state_.input.space, kProfileKind);
}

bool CameraProfileKernel::has_transform() const {
  return profile_ && profile_->get_transform() && profile_->get_transform()->get_texture();
}

void CameraProfileKernel::setup(CommandEncoder& encoder) {
  if (has_transform()) encoder.set(profile_->get_transform()->get_texture(), 2);
}

bool CameraProfileKernel::pointwise_arguments(CommandEncoder& encoder) {
  // False tells the caller that no lookup was bound, so slot 2 is empty.
  if (!has_transform()) return false;
  setup(encoder);
  return true;
}

void CameraProfileKernel::process() {
  if (has_transform()) {
    Kernel::process();
    return;
  }
  // The destination must receive the picture even without a profile.
  PassKernel(get_command_queue(), get_source(), get_destination(), get_wait_completed()).process();
}

}  // namespace lumidrex
