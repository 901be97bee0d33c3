#include "lumidrex/ofx/plugin/pages/InputContext.h"

#include "lumidrex/catalogue/camera/ProfileStorage.h"
#include "lumidrex/core/User.h"
#include "lumidrex/film/StreamInputPlugin.h"
#include "lumidrex/ofx/plugin/ParamHelpers.h"
#include "lumidrex/ofx/plugin/pages/PageParams.h"
#include "lumidrex/ofx/plugin/pages/PageParts.h"

namespace lumidrex::ofx {
namespace {

constexpr std::uint32_t camera_bits = 0x2;    // source, camera and compensation parameters
constexpr std::uint32_t defringe_bits = 0x4;  // the Defringe parameters

// The first entry's id, or empty.
template <class List>
std::string first_id(const List& list) {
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

// A saved, hidden string without labels.
void define_hidden_id(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page, const std::string& name) {
  auto* param = desc.defineStringParam(name);
  param->setDefault("");
  param->setAnimates(false);
  param->setIsPersistant(true);
  param->setIsSecret(true);
  page->addChild(*param);
}

OFX::ChoiceParamDescriptor* define_selector(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                            const std::string& label, const std::string& hint,
                                            OFX::PageParamDescriptor* page) {
  auto* choice = define_choice(desc, name, label, hint, page, nullptr);
  choice->setAnimates(false);
  choice->setEvaluateOnChange(true);
  choice->setEnabled(true);
  return choice;
}

}  // namespace

InputContext::InputContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                           OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      streams_(std::make_shared<processor::video::StreamInputPlugin>()) {
  if (!instance) return;
  defringe_enabled_ = fetch<OFX::BooleanParam>("inputEnabled");
  defringe_amount_ = fetch<OFX::DoubleParam>("cameraCAReductionAmount");
  defringe_details_ = fetch<OFX::DoubleParam>("cameraCAReductionDetails");
  temperature_ = fetch<OFX::DoubleParam>("inputTemperature");
  tint_ = fetch<OFX::DoubleParam>("inputTint");
  exposure_ = fetch<OFX::DoubleParam>("cameraExposureComp");
  source_ = fetch<OFX::StrChoiceParam>("inputSource");
  vendor_ = fetch<OFX::ChoiceParam>("inputVendor");
  model_ = fetch<OFX::ChoiceParam>("inputModel");
  format_ = fetch<OFX::ChoiceParam>("inputFormat");
  download_button_ = fetch<OFX::PushButtonParam>("cameraDownloadButton");
  vendor_id_ = fetch<OFX::StringParam>("inputVendorId");
  model_id_ = fetch<OFX::StringParam>("inputModelId");
  format_id_ = fetch<OFX::StringParam>("inputFormatId");
  if (exposure_) exposure_->setIsSecret(false);
  refresh_camera_selectors();
}

InputContext::~InputContext() = default;

void InputContext::describe(OFX::ImageEffectDescriptor& desc) {
  auto* page = define_page(desc, "inputGroup", "Input", {"Input", "Input", "Processing Input Timeline"});
  const State& defaults = default_state();
  const auto& input = defaults.input;
  if (tool_mask() & camera_bits) {
    // Built now: the describe-side page was made before load set the stream settings.
    const processor::video::StreamInputPlugin streams;
    auto* source = define_string_choice(desc, "inputSource", "Source", "Choose Source Stream", page, nullptr);
    for (const auto& space : streams.spaces()) source->appendOption(space.id, space.name);
    source->setDefault(streams.default_space().id);
    define_selector(desc, "inputVendor", "Vendor", "Choose Camera Vendor", page);
    define_selector(desc, "inputModel", "Camera", "Choose Camera Model", page);
    define_selector(desc, "inputFormat", "Format", "Choose Model Stream Format", page);
    define_button(desc, page, "cameraDownloadButton", "Download Profiles")->setIsSecret(true);
    const auto& exposure = input.camera.exposure;
    define_double_slider(desc, "cameraExposureComp", "Exposure Comp.", "Camera Exposure Compensation", page, nullptr,
                         exposure.compensation, exposure.min, exposure.max, 1.0 / exposure.delim, true);
    define_range_slider(desc, "inputTemperature", "Temperature Comp.", "Source Temperature Compensation", page,
                        input.wb.temperature, 1);
    define_range_slider(desc, "inputTint", "Tint Comp.", "Source Tint Compensation", page, input.wb.tint, 1);
  }
  if (tool_mask() & defringe_bits) {
    const auto& ca = input.ca_reduction;
    define_range_slider(desc, "cameraCAReductionAmount", "Defringe",
                        "Apply Purple Defringe (Chromatic Aberrations Reduction)", page, ca.amount, 1);
    define_range_slider(desc, "cameraCAReductionDetails", "Defringe Radius",
                        "Apply Purple Defringe (Chromatic Aberrations Details)", page, ca.details, 1);
    define_switch(desc, page, "inputEnabled", {"Defringe Enabled", "Defringe Enabled", "Defringe Enabled"},
                  enabled_default(defringe_bits, ca.enabled));
  }
  for (const char* name : {"inputVendorId", "inputModelId", "inputFormatId"}) define_hidden_id(desc, page, name);
}

State InputContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(defringe_enabled_);
  state.input.ca_reduction.enabled = false;
  return state;
}

State InputContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (!user() || args.reason != OFX::eChangeUserEdit) return state;
  const Storage storage = user()->get_camera_storage();
  if (name == "cameraExposureComp" && exposure_) return state;
  if (name == "inputSource" && source_) {
    refresh_camera_selectors();
  } else if (name == "inputVendor" && vendor_) {
    // A vendor brings its first model, and that model its first format.
    if (vendor_id_) {
      const std::string vendor_id = selected_id(vendor_, vendors_of(storage));
      vendor_id_->setValue(vendor_id);
      if (model_id_) {
        const std::string model_id = first_id(models_of(storage, vendor_id));
        model_id_->setValue(model_id);
        write_id(format_id_, first_id(profiles_of(storage, vendor_id, model_id)));
      }
    }
    refresh_camera_selectors();
  } else if (name == "inputModel" && model_) {
    const std::string vendor_id = read_id(vendor_id_);
    const std::string model_id = selected_id(model_, models_of(storage, vendor_id));
    if (model_id_) {
      model_id_->setValue(model_id);
      write_id(format_id_, first_id(profiles_of(storage, vendor_id, model_id)));
    }
    refresh_camera_selectors();
  } else if (name == "inputFormat" && format_) {
    write_id(format_id_, selected_id(format_, profiles_of(storage, read_id(vendor_id_), read_id(model_id_))));
    refresh_camera_selectors();
  }
  return state;
}

State InputContext::update_profiles(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  camera_lookups_.clear();
  refresh_camera_selectors();
  return state;
}

State InputContext::update_state(State state, double time) {
  auto& input = state.input;
  auto& ca = input.ca_reduction;
  ca.amount.value = defringe_amount_ ? static_cast<float>(defringe_amount_->getValueAtTime(time)) : 0.f;
  read_at(defringe_details_, time, ca.details);
  ca.enabled = defringe_enabled_ && defringe_enabled_->getValueAtTime(time);
  auto& exposure = input.camera.exposure;
  if (exposure_) exposure.compensation = static_cast<float>(exposure_->getValueAtTime(time) / exposure.delim);
  read_at(temperature_, time, input.wb.temperature);
  read_at(tint_, time, input.wb.tint);

  input.space = current_stream();
  input.default_space = streams_->default_space();
  if (input.space.type == QVRT_Camera) {
    if (!user()) return state;
    const std::string format_id = read_id(format_id_);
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

void InputContext::apply_camera_profile(State& state, const std::string& format_id) {
  auto& profile = state.input.camera.profile;
  auto found = camera_lookups_.find(format_id);
  if (found == camera_lookups_.end()) {
    // The failure is not reported: a render goes on with the camera as it was.
    const bool ok = !state.resolve_camera_profile(format_id, *user(), nullptr);
    camera_lookups_.emplace(format_id, CameraLookup{ok, profile});
    return;
  }
  // What the lookup wrote, again: all of the profile on success, else its id and folders.
  const CameraLookup& lookup = found->second;
  if (lookup.found) {
    const bool normalize = profile.normalize;
    profile = lookup.profile;
    profile.normalize = normalize;
    state.input.camera.enabled = true;
    state.film.compression_enabled = false;
  } else {
    profile.id = lookup.profile.id;
    profile.cache_dir_path = lookup.profile.cache_dir_path;
    profile.storage_dir_path = lookup.profile.storage_dir_path;
  }
}

void InputContext::refresh_camera_selectors() {
  if (!source_ || !vendor_ || !model_ || !format_) return;
  if (current_stream().type != QVRT_Camera) {
    for (auto* choice : {vendor_, model_, format_}) reset_selector(choice, false);
    if (download_button_) download_button_->setIsSecret(true);
    return;
  }
  if (!user()) return;
  const Storage storage = user()->get_camera_storage();
  const auto vendors = vendors_of(storage);
  if (download_button_) download_button_->setIsSecret(!vendors.empty());

  const std::string vendor_id = read_id(vendor_id_);
  const std::string model_id = read_id(model_id_);
  set_current_selector_id(vendor_id, vendor_, vendors);
  set_current_selector_id(model_id, model_, models_of(storage, vendor_id));
  set_current_selector_id(read_id(format_id_), format_, profiles_of(storage, vendor_id, model_id));
  vendor_->setEnabled(true);
  model_->setEnabled(!vendor_id.empty());
  format_->setEnabled(!model_id.empty());
}

const StreamColorSpace& InputContext::current_stream() const {
  const std::string id = source_ ? source_->getValue() : std::string();
  return streams_->space_at(static_cast<std::size_t>(streams_->index_of_id(id)));
}

void InputContext::reset_selector(OFX::ChoiceParam* choice, bool enabled) {
  if (!choice) return;
  clear_selector(*choice);
  choice->setEnabled(enabled);
}

std::string InputContext::read_id(const OFX::StringParam* param) const {
  return param ? param->getValue() : std::string();
}

}  // namespace lumidrex::ofx
