#pragma once
// The input page ("inputGroup"): the source stream, the camera profile chosen in three
// cascading selectors (vendor, camera model, format) from the user's camera storage, exposure
// and white-balance compensation, and Defringe. Written into State::input.
//
// The chosen camera profile lives in three hidden, saved string parameters (vendor, model and
// format ids); the three choices are views of them that the page rebuilds from the storage.

#include <map>
#include <memory>
#include <string>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"
#include "lumidrex/state/CLutFile.h"

namespace lumidrex::processor::video {
class StreamInputPlugin;
}

namespace lumidrex::ofx {

class InputContext : public EffectContext {
 public:
  InputContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
               OFX::ImageEffect* instance);
  ~InputContext() override;

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  // The selector cascade, for user edits only; the State passes unchanged.
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  // Rebuilds the selectors from the storage and forgets the camera lookups.
  State update_profiles(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

  // The selectors from the stored ids: filled and enabled for the camera stream, emptied and
  // disabled for any other.
  void refresh_camera_selectors();
  // The stream the source parameter names, or the default stream.
  const StreamColorSpace& current_stream() const;
  // The id of the entry that the choice shows as chosen, or empty. An option stands for the
  // entry at its position when that entry still has the option's caption (so entries sharing
  // a caption stay apart); otherwise for the first entry of that caption.
  template <class List>
  static std::string selected_id(const OFX::ChoiceParam* choice, const List& list);
  // Only "Select...", chosen, with the enabled flag.
  static void reset_selector(OFX::ChoiceParam* choice, bool enabled);

 private:
  // What the camera storage answered for one format id, until the profiles reload.
  struct CameraLookup {
    bool found = false;
    states::CLutFile profile;  // the camera profile as the lookup left it
  };
  // The camera profile of format_id into the state; every format id is looked up once.
  void apply_camera_profile(State& state, const std::string& format_id);
  std::string read_id(const OFX::StringParam* param) const;

  std::shared_ptr<processor::video::StreamInputPlugin> streams_;
  std::map<std::string, CameraLookup> camera_lookups_;
  ParamTable<states::Input> params_;

  OFX::BooleanParam* defringe_enabled_ = nullptr;
  OFX::DoubleParam* exposure_ = nullptr;
  OFX::StrChoiceParam* source_ = nullptr;
  OFX::ChoiceParam* vendor_ = nullptr;
  OFX::ChoiceParam* model_ = nullptr;
  OFX::ChoiceParam* format_ = nullptr;
  OFX::PushButtonParam* download_button_ = nullptr;
  OFX::StringParam* vendor_id_ = nullptr;
  OFX::StringParam* model_id_ = nullptr;
  OFX::StringParam* format_id_ = nullptr;
};

template <class List>
std::string InputContext::selected_id(const OFX::ChoiceParam* choice, const List& list) {
  if (!choice) return {};
  const int index = choice->getValue();
  if (index < 1 || index >= choice->getNOptions()) return {};
  const std::string caption = choice->getOption(index);
  const auto position = static_cast<std::size_t>(index - 1);
  if (position < list.size() && list[position].caption == caption) return list[position].id;
  for (const auto& entry : list)
    if (entry.caption == caption) return entry.id;
  return {};
}

}  // namespace lumidrex::ofx
