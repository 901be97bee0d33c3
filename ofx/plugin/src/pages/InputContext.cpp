/*
 * Describes the input page and turns its choices into the state's input record: source stream,
 * camera profile, exposure and white balance compensation, and defringe. The visible vendor, model
 * and format selectors are rebuilt from the storage, while three hidden strings hold the chosen
 * ids and are what the code relies on. changed_param therefore writes the ids first and refreshes
 * the selectors from them afterwards. update_state reads the table, sets the stream and, for a
 * camera stream, applies the profile of the hidden format id, remembering each lookup until
 * update_profiles clears them.
 */
#include "lumidrex/ofx/plugin/pages/InputContext.h"

#include "lumidrex/catalogue/camera/ProfileStorage.h"
#include "lumidrex/core/User.h"
#include "lumidrex/film/StreamInputPlugin.h"
#include "lumidrex/ofx/plugin/ParamHelpers.h"
#include "lumidrex/ofx/tool/ToolBits.h"
#include "lumidrex/catalogue/camera/ProfileStorage.h"

namespace lumidrex::ofx {
namespace {

using states::Input;

constexpr char source_name[] = "inputSource";
constexpr char vendor_name[] = "inputVendor";
constexpr char model_name[] = "inputModel";
constexpr char format_name[] = "inputFormat";
constexpr char download_name[] = "cameraDownloadButton";
constexpr char exposure_name[] = "cameraExposureComp";
constexpr char defringe_enabled_name[] = "inputEnabled";
// These hold the choice itself. The selectors above are index-based, and an index can point to
// another entry once the storage's lists change; an id does not.
constexpr char vendor_id_name[] = "inputVendorId";
constexpr char model_id_name[] = "inputModelId";
constexpr char format_id_name[] = "inputFormatId";

// The first entry's id, or empty.
template <class List>
std::string first_id(const List& list) {
  // An empty result is passed on as an id, so a vendor without models also clears the format.
  return list.empty() ? std::string() : list.front().id;
}

void write_id(OFX::StringParam* param, const std::string& id) {
  if (param) param->setValue(id);
}

// The storage's lists; empty without a storage.
using Storage = std::shared_ptr<platform::camera::ProfileStorage>;
std::vector<camera::Vendor> vendors_of(const Storage& storage) {
  return storage ? storage->get_vendors() : std::vector<camera::Vendor>{};
}
std::vector<camera::Model> models_of(const Storage& storage, const std::string& vendor_id) {
  return storage ? storage->get_models(vendor_id) : std::vector<camera::Model>{};
}
std::vector<camera::ProfileInfo> profiles_of(const Storage& storage, const std::string& vendor_id,
                                             const std::string& model_id) {
  return storage ? storage->get_model_profiles(vendor_id, model_id, -1) : std::vector<camera::ProfileInfo>{};
}

// The streams of a plug-in made now: the describe-side page was made before load set the
// stream settings.
void define_source(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page) {
  // A local plug-in object is enough, since the options are copied out as ids and names before it
  // goes away.
  const processor::video::StreamInputPlugin streams;
  auto* source = define_string_choice(desc, source_name, "Source", "Choose Source Stream", page, nullptr);
  for (const auto& space : streams.spaces()) source->appendOption(space.id, space.name);
  source->setDefault(streams.default_space().id);
}

// A saved, hidden string without labels.
void define_hidden_id(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page, const std::string& name) {
  // Persistent, so that the id is saved with the project; not animated, so that one camera profile
  // holds for all frames.
  auto* param = desc.defineStringParam(name);
  param->setDefault("");
  param->setAnimates(false);
  param->setIsPersistant(true);
  param->setIsSecret(true);
  page->addChild(*param);
}

// The source, the camera selectors and the compensations with the camera bit; Defringe with
// the chromatic-aberration bit (without it the Defringe amount is 0 and Defringe off); the
// three hidden ids of the chosen camera profile always.
void input_params(ParamTable<Input>& t, const EffectContext& page) {
  const Input& d = t.defaults();
  // The two bits are independent: a page can have the camera controls without defringe, or
  // defringe alone.
  const bool camera = tool::any(page.tool_mask(), tool::camera);
  const bool defringe = tool::any(page.tool_mask(), tool::ca_reduction);
  t.page("inputGroup", "Input", {"Input", "Input", "Processing Input Timeline"});
  t.own(source_name, ParamType::string_choice, define_source).when(camera);
  // The three selectors are declared with no options. Their entries depend on the user's storage
  // and on each other, so refresh_camera_selectors fills them in a live instance.
  for (const auto& [name, label, hint] : {std::tuple{vendor_name, "Vendor", "Choose Camera Vendor"},
                                          {model_name, "Camera", "Choose Camera Model"},
                                          {format_name, "Format", "Choose Model Stream Format"}})
    t.choice(name, label, hint, {}).animates(false).evaluate_on_change(true).enabled(true).when(camera);
  t.button(download_name, "Download Profiles").secret().when(camera);
  // The parameter shows the compensation in steps of 1/delim; the record holds it divided by delim.
  const auto& exposure = d.camera.exposure;
  // A plain field accessor would not do here, because the value is scaled on its way into the
  // record. With a delim of 2 the slider moves in steps of 0.5, and a shown 1.5 is stored as 0.75.
  const RecordField<Input> compensation(
      [](Input& i, double value) {
        i.camera.exposure.compensation = static_cast<float>(value / i.camera.exposure.delim);
      },
      [](const Input& i) { return static_cast<double>(i.camera.exposure.compensation); });
  t.slider(exposure_name, "Exposure Comp.", "Camera Exposure Compensation", compensation,
           {exposure.min, exposure.max}, 1.0 / exposure.delim)
      .when(camera);
  t.slider("inputTemperature", "Temperature Comp.", "Source Temperature Compensation",
           [](auto& i) -> auto& { return i.wb.temperature; }, 1)
      .when(camera);
  t.slider("inputTint", "Tint Comp.", "Source Tint Compensation", [](auto& i) -> auto& { return i.wb.tint; }, 1)
      .when(camera);
  t.slider("cameraCAReductionAmount", "Defringe", "Apply Purple Defringe (Chromatic Aberrations Reduction)",
           [](auto& i) -> auto& { return i.ca_reduction.amount; }, 1)
      .when(defringe)
      .zero_when_absent();
  t.slider("cameraCAReductionDetails", "Defringe Radius", "Apply Purple Defringe (Chromatic Aberrations Details)",
           [](auto& i) -> auto& { return i.ca_reduction.details; }, 1)
      .when(defringe);
  t.toggle(defringe_enabled_name, Labels::of("Defringe Enabled"), [](auto& i) -> auto& { return i.ca_reduction.enabled; },
           page.enabled_default(tool::ca_reduction, d.ca_reduction.enabled))
      .when(defringe)
      .zero_when_absent();
  // The lambda copies the pointer because it outlives the loop variable. The text behind it is a
  // constant with static storage, so the pointer stays valid.
  for (const char* name : {vendor_id_name, model_id_name, format_id_name})
    t.own(name, ParamType::string, [name](OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* p) {
      define_hidden_id(desc, p, name);
    });
}

}  // namespace

// Without an instance the page serves description alone: there are no live parameters to take, and
// the handles stay unused.
InputContext::InputContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                           OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      streams_(std::make_shared<processor::video::StreamInputPlugin>()),
      params_(*this, "InputContext", default_state().input, [this](auto& t) { input_params(t, *this); }) {
  if (!instance) return;
  defringe_enabled_ = params_.take<OFX::BooleanParam>(defringe_enabled_name);
  exposure_ = params_.take<OFX::DoubleParam>(exposure_name);
  source_ = params_.take<OFX::StrChoiceParam>(source_name);
  vendor_ = params_.take<OFX::ChoiceParam>(vendor_name);
  model_ = params_.take<OFX::ChoiceParam>(model_name);
  format_ = params_.take<OFX::ChoiceParam>(format_name);
  download_button_ = params_.take<OFX::PushButtonParam>(download_name);
  vendor_id_ = params_.take<OFX::StringParam>(vendor_id_name);
  model_id_ = params_.take<OFX::StringParam>(model_id_name);
  format_id_ = params_.take<OFX::StringParam>(format_id_name);
  if (exposure_) exposure_->setIsSecret(false);
  // Must come last, since it works on the selectors, the button and the hidden ids taken above.
  refresh_camera_selectors();
}

InputContext::~InputContext() = default;

void InputContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

State InputContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(defringe_enabled_);
  state.input.ca_reduction.enabled = false;
  return state;
}

// Handles the user's own edits, and for the selectors works from the top down: a new choice resets
// what depends on it and leaves what lies above. The state is returned as it came; update_state
// reads the new ids later.
State InputContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (!user() || args.reason != OFX::eChangeUserEdit) return state;
  const Storage storage = user()->get_camera_storage();
  // The compensation needs no follow-up here, as update_state reads it with the table.
  if (name == exposure_name && exposure_) return state;
  if (name == source_name && source_) {
    refresh_camera_selectors();
  } else if (name == vendor_name && vendor_) {
    // A vendor brings its first model, and that model its first format.
    if (vendor_id_) {
      // The selector still shows the list it was filled from, so its index is matched against the
      // vendors before anything is refreshed. Picking a second vendor, for example, stores that
      // vendor's id, then the id of its first model, then that of the model's first format.
      const std::string vendor_id = selected_id(vendor_, vendors_of(storage));
      vendor_id_->setValue(vendor_id);
      if (model_id_) {
        const std::string model_id = first_id(models_of(storage, vendor_id));
        model_id_->setValue(model_id);
        write_id(format_id_, first_id(profiles_of(storage, vendor_id, model_id)));
      }
    }
    refresh_camera_selectors();
  } else if (name == model_name && model_) {
    // The vendor comes from its hidden id, so that the model index is looked up in the same list
    // that the last refresh used.
    const std::string vendor_id = read_id(vendor_id_);
    const std::string model_id = selected_id(model_, models_of(storage, vendor_id));
    if (model_id_) {
      model_id_->setValue(model_id);
      write_id(format_id_, first_id(profiles_of(storage, vendor_id, model_id)));
    }
    refresh_camera_selectors();
  } else if (name == format_name && format_) {
    // The format is the lowest level, so the other two ids stay as they are.
    write_id(format_id_, selected_id(format_, profiles_of(storage, read_id(vendor_id_), read_id(model_id_))));
    refresh_camera_selectors();
  }
  return state;
}

// Remembered lookups include failed ones. Without the clear, a profile that has just been
// downloaded would still count as missing.
State InputContext::update_profiles(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  camera_lookups_.clear();
  refresh_camera_selectors();
  return state;
}

// The table is read first; the stream and the camera profile are written after it. Film
// compression is switched on unless a camera profile is found, with two exceptions: without a
// user, or when a lookup fails, the flag keeps its incoming value.
State InputContext::update_state(State state, double time) {
  auto& input = state.input;
  params_.read(input, time);

  input.space = current_stream();
  input.default_space = streams_->default_space();
  if (input.space.type == QVRT_Camera) {
    if (!user()) return state;
    const std::string format_id = read_id(format_id_);
    // No format chosen is a normal state, not an error: the profile is marked as absent and no
    // lookup is made.
    if (format_id.empty()) {
      input.camera.profile.is_exist = false;
      state.film.compression_enabled = true;
    } else {
      apply_camera_profile(state, format_id);
    }
  } else {
    state.film.compression_enabled = true;
  }
  return state;
}

// Resolves a format id once and replays the outcome on later calls, since update_state may run for
// many frames. The state passed in is fresh each time, so the replay has to write the fields that
// the lookup wrote.
void InputContext::apply_camera_profile(State& state, const std::string& format_id) {
  auto& profile = state.input.camera.profile;
  auto found = camera_lookups_.find(format_id);
  if (found == camera_lookups_.end()) {
    // The failure is not reported: a render goes on with the camera as it was.
    const bool ok = !state.resolve_camera_profile(format_id, *user(), nullptr);
    // The copy is taken after the resolve, so it holds what the lookup put into the profile.
    // Failures are stored as well, which spares a repeated search for an id the storage lacks.
    camera_lookups_.emplace(format_id, CameraLookup{ok, profile});
    return;
  }
  // What the lookup wrote, again: all of the profile on success, else its id and folders.
  const CameraLookup& lookup = found->second;
  if (lookup.found) {
    // normalize belongs to the incoming state, not to the lookup. It is saved across the
    // assignment, which would otherwise bring back the value from the time of the first lookup.
    const bool normalize = profile.normalize;
    profile = lookup.profile;
    profile.normalize = normalize;
    state.input.camera.enabled = true;
    state.film.compression_enabled = false;
  } else {
    // After a failure the other fields of the incoming profile stay, so the copy is not assigned
    // as a whole.
    profile.id = lookup.profile.id;
    profile.cache_dir_path = lookup.profile.cache_dir_path;
    profile.storage_dir_path = lookup.profile.storage_dir_path;
  }
}

// Brings the selectors in line with the stream and the hidden ids. It needs all four choices and
// does nothing if one is missing, as on a page without the camera bit.
void InputContext::refresh_camera_selectors() {
  if (!source_ || !vendor_ || !model_ || !format_) return;
  if (current_stream().type != QVRT_Camera) {
    // The hidden ids are left alone, so going back to the camera stream restores the earlier
    // vendor, model and format.
    for (auto* choice : {vendor_, model_, format_}) reset_selector(choice, false);
    if (download_button_) download_button_->setIsSecret(true);
    return;
  }
  if (!user()) return;
  const Storage storage = user()->get_camera_storage();
  const auto vendors = vendors_of(storage);
  // The button is offered just while the storage has no vendors; once there are some, it is
  // hidden.
  if (download_button_) download_button_->setIsSecret(!vendors.empty());

  const std::string vendor_id = read_id(vendor_id_);
  const std::string model_id = read_id(model_id_);
  // Each list is asked for with the ids above it, so the three selectors show one consistent
  // chain.
  set_current_selector_id(vendor_id, vendor_, vendors);
  set_current_selector_id(model_id, model_, models_of(storage, vendor_id));
  set_current_selector_id(read_id(format_id_), format_, profiles_of(storage, vendor_id, model_id));
  vendor_->setEnabled(true);
  // A selector opens once the level above has an id: with a vendor but no model, the model can be
  // chosen and the format cannot.
  model_->setEnabled(!vendor_id.empty());
  format_->setEnabled(!model_id.empty());
}

const StreamColorSpace& InputContext::current_stream() const {
  // A page without the source parameter asks for the stream of an empty id.
  const std::string id = source_ ? source_->getValue() : std::string();
  return streams_->space_at(static_cast<std::size_t>(streams_->index_of_id(id)));
}

// Clears the entries before setting the enabled state, so that no camera of an earlier stream
// stays on show.
void InputContext::reset_selector(OFX::ChoiceParam* choice, bool enabled) {
  if (!choice) return;
  clear_selector(*choice);
  choice->setEnabled(enabled);
}

// A missing parameter reads like an unset one, so callers need to test for an empty id alone.
std::string InputContext::read_id(const OFX::StringParam* param) const {
  return param ? param->getValue() : std::string();
}

}  // namespace lumidrex::ofx
