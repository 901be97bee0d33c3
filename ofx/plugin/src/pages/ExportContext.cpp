/*
 * Declares the LUT export settings and reads them into state.export_options. Both changed_param
 * and update_state use the same table read, the first as soon as a setting changes and the second
 * at a given time. The export itself is not done here.
 */
#include "lumidrex/ofx/plugin/pages/ExportContext.h"

namespace lumidrex::ofx {
namespace {

using ExportOptions = states::Export;

constexpr char export_name[] = "exportButton";
constexpr char size_name[] = "sizeSelector";
constexpr char disable_input_name[] = "exportDisableInputTransform";

// Neither the size nor the switch makes the host render. The instance handles the button.
void export_params(ParamTable<ExportOptions>& t) {
  const ExportOptions& d = t.defaults();
  t.page("exportGroup", "CubeForge Group", Labels::of("CubeForge"));
  // The switch says the opposite of the record's flag.
  const RecordField<ExportOptions> input_transform_off(
      [](ExportOptions& e, double off) { e.enabled.camera_profile = off == 0; },
      [](const ExportOptions& e) { return e.enabled.camera_profile ? 0.0 : 1.0; });
  // The default is negated like the field: a record with camera_profile true gives a switch that
  // is off, or 0. Turning it on passes 1 to the setter, 1 == 0 is false, and camera_profile
  // becomes false.
  t.boolean(disable_input_name, Labels::of("Disable Input Transform"), input_transform_off, !d.enabled.camera_profile)
      .evaluate_on_change(false)
      .animates(false)
      .current();
  t.choice(size_name, "LUT Size", "LUT Size", [](auto& e) -> auto& { return e.options.resolution; })
      .default_value(0)
      .evaluate_on_change(false)
      .animates(false)
      .options(states::lut_size_options);
  t.button(export_name, "Export LUT")
      .hint("LUT includes all currently enabled plugin settings (except Grain, Bloom, Halation and Vignette effects).")
      .declared_only();
}

}  // namespace

ExportContext::ExportContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                             std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "ExportContext", default_state().export_options, export_params) {}

void ExportContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

State ExportContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  // A change of these two asks for no render, so the state is brought up to date here instead of
  // waiting for one. The reason is not checked, so changes made by the plug-in count as well. The
  // read covers the whole table, not just the named parameter.
  if (name == size_name || name == disable_input_name) params_.read(state.export_options, args.time);
  return state;
}

State ExportContext::update_state(State state, double time) {
  params_.read(state.export_options, time);
  return state;
}

}  // namespace lumidrex::ofx
