#include "lumidrex/ofx/plugin/pages/OverscanContext.h"

#include "lumidrex/core/Hash.h"
#include "lumidrex/film/gate/GateCache.h"
#include "lumidrex/film/gate/GateRepository.h"
#include "lumidrex/ofx/plugin/pages/PageParams.h"
#include "lumidrex/ofx/plugin/pages/PageParts.h"
#include "lumidrex/state/OptionLists.h"

namespace lumidrex::ofx {
namespace {

constexpr std::uint32_t overscan_bit = 0x200000;

// Drops keys and options before a choice is filled afresh.
void clear_choice(OFX::StrChoiceParam& choice) {
  choice.deleteAllKeys();
  if (choice.getNOptions() > 0) choice.resetOptions();
}

OFX::ChoiceParamDescriptor* define_mode(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page,
                                        const std::string& name, const std::string& label, int default_index,
                                        const states::OptionList& list) {
  auto* choice = define_choice(desc, name, label, label, page, nullptr);
  choice->setAnimates(false);
  choice->setEvaluateOnChange(true);
  choice->setDefault(default_index);
  append_options(*choice, list);
  return choice;
}

}  // namespace

OverscanContext::OverscanContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                 std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance) {
  if (!instance) return;
  scale_ = fetch<OFX::DoubleParam>("overscanScale");
  lens_zoom_ = fetch<OFX::DoubleParam>("overscanLensZoom");
  offset_x_ = fetch<OFX::DoubleParam>("overscanLensOffsetX");
  offset_y_ = fetch<OFX::DoubleParam>("overscanLensOffsetY");
  gate_defocus_ = fetch<OFX::DoubleParam>("overscanGateDefocus");
  exposure_ = fetch<OFX::DoubleParam>("overscanExposure");
  static_gate_ = fetch<OFX::BooleanParam>("overscanGateChangingOn");
  flip_ = fetch<OFX::BooleanParam>("overscanFlip");
  enabled_ = fetch<OFX::BooleanParam>("overscanEnabled");
  perforation_ = fetch<OFX::ChoiceParam>("overscanPerforationType");
  orientation_ = fetch<OFX::ChoiceParam>("overscanOrientation");
  gate_type_ = fetch<OFX::StrChoiceParam>("overscanGateSelector");
  gate_shape_ = fetch<OFX::StrChoiceParam>("overscanGateShapeShapeSelector");
  if (gate_type_) {
    fill_gate_types();
    fill_gate_shapes(gate_type_->getValue(), true);
  }
}

OverscanContext::~OverscanContext() = default;

void OverscanContext::describe(OFX::ImageEffectDescriptor& desc) {
  auto* page = define_page(desc, "overscanName", "Overscan", {"Overscan", "Overscan", "Overscan"});
  const auto& o = default_state().overscan;
  define_string_choice(desc, "overscanGateSelector", "Gate Type", "Choose Film Gate Type", page, nullptr);
  define_string_choice(desc, "overscanGateShapeShapeSelector", "Gate Shape", "Choose Film Gate Shape", page, nullptr);
  define_mode(desc, page, "overscanPerforationType", "Perforation Mode", o.perforation_mode, states::film_type_options);
  define_mode(desc, page, "overscanOrientation", "Film Orientation", o.film_orientation, states::orientation_options);
  define_double_slider(desc, "overscanExposure", "Exposure", "Scanner Exposure", page, nullptr, o.exposure, -2.0, 2.0,
                       0.01f, true);
  define_range_slider(desc, "overscanScale", "Scale", "Film Gate Scale Factor", page, o.scale, 0.1f);
  define_range_slider(desc, "overscanLensZoom", "Lens Zoom", "Film Overscan Lens Zoom", page, o.lens_zoom, 0.1f);
  define_range_slider(desc, "overscanLensOffsetX", "Offset X", "Film Overscan Offset X", page, o.offset_x, 0.1f);
  define_range_slider(desc, "overscanLensOffsetY", "Offset Y", "Film Overscan Offset Y", page, o.offset_y, 0.1f);
  define_range_slider(desc, "overscanGateDefocus", "Gate Defocus", "Film Gate Defocus", page, o.gate_defocus, 0.1f);
  define_switch(desc, page, "overscanGateChangingOn", {"Static Gate", "Static Gate", "Static Gate"}, o.static_gate);
  define_switch(desc, page, "overscanFlip", {"Flip", "Flip", "Flip"}, o.flip);
  define_switch(desc, page, "overscanEnabled", {"Enabled", "Enabled", "Enabled"},
                enabled_default(overscan_bit, o.enabled));
}

State OverscanContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  state.overscan.enabled = false;
  return state;
}

State OverscanContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (args.reason != OFX::eChangeUserEdit) return state;
  if (name == "overscanGateSelector" && gate_type_) {
    state.overscan.id = gate_type_->getValue();
    fill_gate_shapes(state.overscan.id, false);
  } else if (name == "overscanGateShapeShapeSelector" && gate_shape_) {
    state.overscan.gate_shape_id = gate_shape_->getValue();
  } else if (name == "overscanEnabled" && enabled_) {
    state.overscan.enabled = enabled_->getValue();
    // Switched off: the gate textures are not needed until it is switched on again.
    if (!state.overscan.enabled) gates_cache_instance()->clear();
  }
  return state;
}

State OverscanContext::update_state(State state, double time) {
  auto& o = state.overscan;
  if (gate_type_) o.id = gate_type_->getValue();
  if (gate_shape_) o.gate_shape_id = gate_shape_->getValue();
  read_at(scale_, time, o.scale);
  read_at(lens_zoom_, time, o.lens_zoom);
  read_at(offset_x_, time, o.offset_x);
  read_at(offset_y_, time, o.offset_y);
  read_at(gate_defocus_, time, o.gate_defocus);
  read_at(exposure_, time, o.exposure);
  read_at(static_gate_, time, o.static_gate);
  read_at(flip_, time, o.flip);
  // An index outside the options takes the nearest one.
  if (perforation_) o.perforation_mode = option_value(states::film_type_options, perforation_->getValue());
  if (orientation_) o.film_orientation = option_value(states::orientation_options, orientation_->getValue());
  o.enabled = enabled_ && enabled_->getValue();
  return state;
}

void OverscanContext::fill_gate_types() {
  if (!gate_type_) return;
  clear_choice(*gate_type_);
  const GateRepository& repository = gate_repository();
  const auto& default_gate = find_by_id(repository, default_gate_id());
  for (const std::uint64_t key : repository->ids) {
    const auto& gate = find_by_id(repository, key);
    if (!gate) continue;
    gate_type_->appendOption(gate->id, gate->name);
    if (default_gate && default_gate->id == gate->id) {
      gate_type_->setDefault(gate->id);
      // A gate that the host restored stays.
      if (gate_type_->getValue().empty()) gate_type_->setValue(gate->id);
    }
  }
}

void OverscanContext::fill_gate_shapes(const std::string& gate_id, bool keep_current) {
  if (!gate_shape_) return;
  const std::string current = gate_shape_->getValue();
  clear_choice(*gate_shape_);
  const auto& gate = find_by_id(gate_repository(), fnv1a64(gate_id));
  if (!gate || gate->shapes.empty()) return;
  bool current_listed = false;
  for (const PatchDefinition& shape : gate->shapes) {
    gate_shape_->appendOption(shape.patch.id, shape.patch.name);
    current_listed = current_listed || shape.patch.id == current;
  }
  const std::string& first = gate->shapes.front().patch.id;
  gate_shape_->setDefault(first);
  if (!(keep_current && current_listed)) gate_shape_->setValue(first);
}

}  // namespace lumidrex::ofx
