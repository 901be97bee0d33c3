#include "lumidrex/ofx/plugin/pages/ExportContext.h"

#include "lumidrex/ofx/plugin/ParamHelpers.h"
#include "lumidrex/ofx/plugin/pages/PageParts.h"

namespace lumidrex::ofx {
namespace {

constexpr char export_name[] = "exportButton";
constexpr char size_name[] = "sizeSelector";
constexpr char disable_input_name[] = "exportDisableInputTransform";

}  // namespace

ExportContext::ExportContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                             std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance) {
  export_button_ = fetch<OFX::PushButtonParam>(export_name);
  size_ = fetch<OFX::ChoiceParam>(size_name);
  disable_input_transform_ = fetch<OFX::BooleanParam>(disable_input_name);
}

void ExportContext::describe(OFX::ImageEffectDescriptor& desc) {
  auto* page = define_page(desc, "exportGroup", "CubeForge Group", {"CubeForge", "CubeForge", "CubeForge"});

  const auto& d = default_state().export_options;
  const std::string label = "Disable Input Transform";
  auto* disable_input = define_boolean(desc, page, disable_input_name, {label, label, label}, !d.enabled.camera_profile);
  disable_input->setEvaluateOnChange(false);
  disable_input->setAnimates(false);

  auto* size = define_choice(desc, size_name, "LUT Size", "LUT Size", page, nullptr);
  size->setEvaluateOnChange(false);
  size->setAnimates(false);
  append_options(*size, states::lut_size_options);

  auto* button = define_button(desc, page, export_name, "Export LUT");
  button->setHint(
      "LUT includes all currently enabled plugin settings (except Grain, Bloom, Halation and Vignette effects).");
}

State ExportContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (name == size_name || name == disable_input_name) return write_options(std::move(state), args.time);
  return state;
}

State ExportContext::update_state(State state, double time) { return write_options(std::move(state), time); }

State ExportContext::write_options(State state, double time) const {
  auto& e = state.export_options;
  e.options.resolution = option_value(states::lut_size_options, size_ ? size_->getValueAtTime(time) : 0);
  if (disable_input_transform_) e.enabled.camera_profile = !disable_input_transform_->getValue();
  return state;
}

}  // namespace lumidrex::ofx
