#pragma once
// The camera profile of the input stage: the source looked up in the camera's 3D LUT.

#include <memory>

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/PointwiseKernel.h"

namespace lumidrex {

class CameraProfile;

// kernel_lumidrex_camera_profile; reads input.space and input.camera.profile. Without a loaded
// profile the source is copied unchanged.
class CameraProfileKernel : public StateKernel, public PointwiseKernel {
 public:
  // The profile kind that the kernel asks the camera profile cache for.
  static constexpr std::int32_t kProfileKind = 2;

  CameraProfileKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                      const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                      const std::string& library_path = {});
  ~CameraProfileKernel() override;

  // Copies the State, then takes the profile of its file, cache folder and input space from
  // the process-wide camera profile cache (empty when it cannot be loaded).
  void set_state(const State& state) override;
  // 2: the profile's 3D LUT.
  void setup(CommandEncoder& encoder) override;
  using Kernel::process;
  // The lookup with a profile, else a pass copy.
  void process() override;
  // False without a profile: the pass copy hands the frame on unchanged.
  bool pointwise_arguments(CommandEncoder& encoder) override;

  const std::shared_ptr<CameraProfile>& get_profile() const { return profile_; }

 private:
  bool has_transform() const;

  std::shared_ptr<CameraProfile> profile_;
};

}  // namespace lumidrex
