#include "lumidrex/ofx/plugin/pages/OverscanContext.h"

#include "lumidrex/core/Hash.h"
#include "lumidrex/framework/gate/GateCache.h"
#include "lumidrex/framework/gate/GateRepository.h"
#include "lumidrex/ofx/plugin/pages/PageDeclarations.h"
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
  declare::options(*choice, list.labels);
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
  auto* page = declare::page(desc, "overscanName", "Overscan", {"Overscan", "Overscan", "Overscan"});
  const auto& o = default_state().overscan;
  define_string_choice(desc, "overscanGateSelector", "Gate Type", "Choose Film Gate Type", page, nullptr);
  define_string_choice(desc, "overscanGateShapeShapeSelector", "Gate Shape", "Choose Film Gate Shape", page, nullptr);
  define_mode(desc, page, "overscanPerforationType", "Perforation Mode", o.perforation_mode,
              states::film_type_options);
  define_mode(desc, page, "overscanOrientation", "Film Orientation", o.film_orientation,
              states::orientation_options);
  define_double_slider(desc, "overscanExposure", "Exposure", "Scanner Exposure", page, nullptr, o.exposure, -2.0,
                       2.0, 0.01f, true);
  declare::range_slider(desc, page, "overscanScale", "Scale", "Film Gate Scale Factor", o.scale, 0.1f);
  declare::range_slider(desc, page, "overscanLensZoom", "Lens Zoom", "Film Overscan Lens Zoom", o.lens_zoom, 0.1f);
  declare::range_slider(desc, page, "overscanLensOffsetX", "Offset X", "Film Overscan Offset X", o.offset_x, 0.1f);
  declare::range_slider(desc, page, "overscanLensOffsetY", "Offset Y", "Film Overscan Offset Y", o.offset_y, 0.1f);
  declare::range_slider(desc, page, "overscanGateDefocus", "Gate Defocus", "Film Gate Defocus", o.gate_defocus, 0.1f);
  declare::toggle(desc, page, "overscanGateChangingOn", {"Static Gate", "Static Gate", "Static Gate"}, o.static_gate);
  declare::toggle(desc, page, "overscanFlip", {"Flip", "Flip", "Flip"}, o.flip);
  declare::toggle(desc, page, "overscanEnabled", {"Enabled", "Enabled", "Enabled"},
                  enabled_default(overscan_bit, o.enabled));
}

State OverscanContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  if (enabled_) enabled_->setValue(false);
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
  if (scale_) write_value(o.scale, scale_->getValueAtTime(time));
  if (lens_zoom_) write_value(o.lens_zoom, lens_zoom_->getValueAtTime(time));
  if (offset_x_) write_value(o.offset_x, offset_x_->getValueAtTime(time));
  if (offset_y_) write_value(o.offset_y, offset_y_->getValueAtTime(time));
  if (gate_defocus_) write_value(o.gate_defocus, gate_defocus_->getValueAtTime(time));
  if (exposure_) o.exposure = static_cast<float>(exposure_->getValueAtTime(time));
  if (static_gate_) o.static_gate = static_gate_->getValueAtTime(time);
  if (flip_) o.flip = flip_->getValueAtTime(time);
  if (perforation_) o.perforation_mode = perforation_->getValue();
  if (orientation_) o.film_orientation = orientation_->getValue();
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
