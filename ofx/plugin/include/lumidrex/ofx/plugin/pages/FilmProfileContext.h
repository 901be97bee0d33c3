#pragma once
// The film profile page ("profilesGroup"): the film negative from the user's film profile
// database, push/pull and Enabled, written into State::film; with tool::developer also the
// developer page ("developerGroup"), written into State::input.developer.

#include <string>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

namespace lumidrex::ofx {

class FilmProfileContext : public EffectContext {
 public:
  // The film that a new instance starts with when the database holds it.
  static constexpr const char* default_film_id = "kodak-vision3-250d";

  FilmProfileContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                     OFX::ImageEffect* instance);

  void describe(OFX::ImageEffectDescriptor& desc) override;
  State disable(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_profiles(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override;
  State update_state(State state, double time) override;

 private:
  // The list's options from the film database; an empty database leaves one placeholder
  // option, greys the list out and shows the download button.
  void fill_profile_list();

  std::string default_profile_id_;  // the default film, once the database held it
  ParamTable<State> params_;
  OFX::PushButtonParam* download_button_ = nullptr;
  OFX::StrChoiceParam* profile_list_ = nullptr;
  OFX::BooleanParam* enabled_ = nullptr;
  OFX::BooleanParam* developer_enabled_ = nullptr;
};

}  // namespace lumidrex::ofx
