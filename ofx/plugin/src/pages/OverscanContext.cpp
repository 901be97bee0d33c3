/*
 * Offers the film gate settings as host parameters and copies them into the State's overscan part.
 * The gate and its shape are string choices whose options come from the gate repository at run
 * time, so the page holds those handles and reads them itself, while the other settings go through
 * the parameter table. Shapes belong to a gate: the types are filled first, and a user's change of
 * gate refills the shapes.
 */
#include "lumidrex/ofx/plugin/pages/OverscanContext.h"

#include "lumidrex/core/Hash.h"
#include "lumidrex/film/gate/GateCache.h"
#include "lumidrex/film/gate/GateRepository.h"
#include "lumidrex/ofx/tool/ToolBits.h"
#include "lumidrex/state/OptionLists.h"

namespace lumidrex::ofx {
namespace {

using states::Overscan;

constexpr char gate_type_name[] = "overscanGateSelector";
constexpr char gate_shape_name[] = "overscanGateShapeShapeSelector";

// Drops keys and options before a choice is filled afresh.
void clear_choice(OFX::StrChoiceParam& choice) {
  choice.deleteAllKeys();
  if (choice.getNOptions() > 0) choice.resetOptions();
}

// The gate and its shape are filled from the gate repository by the page; the modes and
// Enabled are read at their current value.
void overscan_params(ParamTable<Overscan>& t, const EffectContext& page) {
  const Overscan& d = t.defaults();
  t.page("overscanName", "Overscan", Labels::of("Overscan"));
  // Neither string choice is bound to a field of Overscan, so the page has to take both handles:
  // ParamSet::check_read() throws for a fetched parameter that is neither read nor taken.
  t.string_choice(gate_type_name, "Gate Type", "Choose Film Gate Type");
  t.string_choice(gate_shape_name, "Gate Shape", "Choose Film Gate Shape");
  t.choice("overscanPerforationType", "Perforation Mode", "Perforation Mode", &Overscan::perforation_mode)
      .animates(false)
      .evaluate_on_change(true)
      .options(states::film_type_options)
      .current();
  // The vignette page refers to this parameter by the same name constant, to tell whether the gate
  // turns the picture.
  t.choice(overscan_orientation_param, "Film Orientation", "Film Orientation", &Overscan::film_orientation)
      .animates(false)
      .evaluate_on_change(true)
      .options(states::orientation_options)
      .current();
  t.slider("overscanExposure", "Exposure", "Scanner Exposure", &Overscan::exposure, states::scanner_exposure_bounds, 0.01f);
  t.slider("overscanScale", "Scale", "Film Gate Scale Factor", &Overscan::scale, 0.1f);
  t.slider("overscanLensZoom", "Lens Zoom", "Film Overscan Lens Zoom", &Overscan::lens_zoom, 0.1f);
  t.slider("overscanLensOffsetX", "Offset X", "Film Overscan Offset X", &Overscan::offset_x, 0.1f);
  t.slider("overscanLensOffsetY", "Offset Y", "Film Overscan Offset Y", &Overscan::offset_y, 0.1f);
  t.slider("overscanGateDefocus", "Gate Defocus", "Film Gate Defocus", &Overscan::gate_defocus, 0.1f);
  // The name speaks of changing, but the value goes into static_gate as it is: on means a static
  // gate.
  t.toggle("overscanGateChangingOn", Labels::of("Static Gate"), &Overscan::static_gate, d.static_gate);
  t.toggle("overscanFlip", Labels::of("Flip"), &Overscan::flip, d.flip);
  t.toggle(overscan_enabled_param, Labels::of("Enabled"), &Overscan::enabled,
           page.enabled_default(tool::overscan, d.enabled))
      .current();
}

}  // namespace

OverscanContext::OverscanContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                 std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "OverscanContext", default_state().overscan, [this](auto& t) { overscan_params(t, *this); }) {
  // Without an instance there are no live parameters to take or fill; the table alone serves
  // describe().
  if (!instance) return;
  enabled_ = params_.take<OFX::BooleanParam>(overscan_enabled_param);
  gate_type_ = params_.take<OFX::StrChoiceParam>(gate_type_name);
  gate_shape_ = params_.take<OFX::StrChoiceParam>(gate_shape_name);
  if (gate_type_) {
    fill_gate_types();
    // Has to follow the filling of the types, because an empty gate choice gets its value there.
    // Passing true keeps a shape the host restored, as long as this gate lists it.
    fill_gate_shapes(gate_type_->getValue(), true);
  }
}

OverscanContext::~OverscanContext() = default;

void OverscanContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

State OverscanContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  state.overscan.enabled = false;
  return state;
}

State OverscanContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (args.reason != OFX::eChangeUserEdit) return state;
  if (name == gate_type_name && gate_type_) {
    state.overscan.id = gate_type_->getValue();
    // Passing false selects the new gate's first shape even when it has one with the old shape's
    // id.
    fill_gate_shapes(state.overscan.id, false);
  } else if (name == gate_shape_name && gate_shape_) {
    state.overscan.gate_shape_id = gate_shape_->getValue();
  } else if (name == overscan_enabled_param && enabled_) {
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
  // An index outside the options takes the nearest one.
  params_.read(o, time);
  return state;
}
void OverscanContext::fill_gate_types() {
  if (!gate_type_) return;
  clear_choice(*gate_type_);
  const GateRepository& repository = gate_repository();
  const auto& default_gate = find_by_id(repository, default_gate_id());
  for (const std::uint64_t key : repository->ids) {
    const auto& gate = find_by_id(repository, key);
    // An id that finds no gate is left out of the list.
    if (!gate) continue;
    gate_type_->appendOption(gate->id, gate->name);
    if (default_gate && default_gate->id == gate->id) {
      gate_type_->setDefault(gate->id);
      // A gate that the host restored stays.
      if (gate_type_->getValue().empty()) gate_type_->setValue(gate->id);
    }
  }
}

// Rebuilds the shape list for one gate; its first shape becomes the default. With shapes a, b, c
// and b selected, keep_current leaves b alone; without it, or when the selected shape is not
// listed, a is set.
void OverscanContext::fill_gate_shapes(const std::string& gate_id, bool keep_current) {
  if (!gate_shape_) return;
  // Read before the options are cleared, so that the comparison below sees the selection as it
  // was.
  const std::string current = gate_shape_->getValue();
  clear_choice(*gate_shape_);
  // The choice holds the gate's text id, while the repository is searched by the 64-bit FNV-1a
  // hash of it.
  const auto& gate = find_by_id(gate_repository(), fnv1a64(gate_id));
  // An unknown gate, or one without shapes, leaves the choice with no options and no new value.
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
