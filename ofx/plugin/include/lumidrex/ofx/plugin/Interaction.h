#pragma once
// The look of one plug-in instance: the instance lock, the pages' State and the render copy,
// the instance-side tool pages, the common parameters and the per-frame animation. Reacts to
// the host's parameter changes and brings the State up to date before each render.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "lumidrex/ofx/plugin/FrameAnimation.h"
#include "lumidrex/ofx/plugin/PageSlots.h"
#include "lumidrex/ofx/support/ImageEffect.h"
#include "lumidrex/state/State.h"

namespace lumidrex::platform {
class User;
}

namespace lumidrex::ofx {

class Interaction : public OFX::ImageEffect {
 public:
  Interaction(OfxImageEffectHandle handle, std::shared_ptr<platform::User> user, std::uint32_t tool_mask,
              std::uint32_t default_on_mask);
  ~Interaction() override;

  // Every page sees every change; the buttons start the companion programs or switch the tools off.
  void changedParam(const OFX::InstanceChangedArgs& args, const std::string& name) override;

  // The pages write their values at time into the pages' State, which becomes the render copy,
  // which the animation moves by one frame. Returns a copy of the render copy.
  State update_state(double time);

  // Start CubeForge with the pages' look at time (without the animation), or StockSync, and wait
  // for it (Companion.h); failures go to the host as error messages.
  void open_cubeforge(double time);
  void open_stocksync();

  const std::string& title() const { return title_; }
  std::uint32_t tool_mask() const { return tool_mask_; }
  std::uint32_t default_on_mask() const { return default_on_mask_; }
  const std::shared_ptr<platform::User>& user() const { return user_; }
  // Copies taken under the lock.
  State render_state();
  State pages_state();

 protected:
  OFX::Clip* output_clip() const { return output_clip_; }
  OFX::Clip* source_clip() const { return source_clip_; }

 private:
  void read_precision();

  std::recursive_mutex lock_;
  OFX::Clip* output_clip_ = nullptr;
  OFX::Clip* source_clip_ = nullptr;
  std::string title_;
  std::uint32_t tool_mask_;
  std::uint32_t default_on_mask_;
  State render_state_;
  State pages_state_;
  PageSlots pages_;
  FrameAnimation animator_;
  std::shared_ptr<platform::User> user_;
  OFX::PushButtonParam* export_button_ = nullptr;
  OFX::PushButtonParam* disable_button_ = nullptr;
  OFX::StrChoiceParam* precision_choice_ = nullptr;
};

// The instance of a page's instance pointer, or null when it is no Interaction.
Interaction* interaction_of(OFX::ImageEffect* instance);

}  // namespace lumidrex::ofx
