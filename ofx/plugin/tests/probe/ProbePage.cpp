// A test build of EmulsionFx whose Input, Grain, Halation and Export slots hold probe pages
// and whose other slots stay empty.
// Each probe page reports every call it gets as a log message to the host, and the Input
// probe declares one parameter through each description helper.

#include <cstdio>
#include <memory>
#include <string>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/Factory.h"
#include "lumidrex/ofx/plugin/Interaction.h"
#include "lumidrex/ofx/plugin/PageSlots.h"
#include "lumidrex/ofx/plugin/ParamHelpers.h"
#include "lumidrex/ofx/tool/ToolBits.h"

namespace {

using lumidrex::State;
using lumidrex::ofx::EffectContext;
using lumidrex::ofx::PageArgs;

class ProbePage : public EffectContext {
 public:
  ProbePage(std::string name, const PageArgs& args)
      : EffectContext(args.tool_mask, args.default_on_mask, args.user, args.instance), name_(std::move(name)) {
    // name_ is already set here, so this asks for the same name that describe() declares, such as
    // probe_grain_enabled for the probe named grain.
    enabled_ = fetch<OFX::BooleanParam>(enabled_name());
    if (const auto* interaction = lumidrex::ofx::interaction_of(instance()))
      log("created " + interaction->title());
    else if (instance())
      log("created without interaction");
  }

  void describe(OFX::ImageEffectDescriptor& desc) override {
    auto* page = desc.definePageParam("probe_" + name_);
    page->setLabels(name_, name_, name_ + " page");
    auto* enabled = desc.defineBooleanParam(enabled_name());
    // The tool bit is grain for each probe, whichever slot it sits in, so the probes share one
    // default.
    enabled->setDefault(enabled_default(lumidrex::ofx::tool::grain, false));
    enabled->setLabels("Enabled", "Enabled", "Enabled");
    page->addChild(*enabled);
    // The helper parameters have fixed names such as probeAmount, without name_ in them, so one
    // probe alone may declare them; a second would repeat the names in the descriptor.
    if (name_ == "input") describe_helpers(desc, *page);
    if (name_ == "export") {
      auto* button = desc.definePushButtonParam("exportButton");
      button->setLabels("Export LUT", "Export LUT", "Export LUT");
      page->addChild(*button);
    }
  }

  State disable(State state, const OFX::InstanceChangedArgs&, const std::string& name) override {
    // Logged before setValue, so this line precedes whatever the host reports in answer to the
    // changed value.
    log("disable " + name);
    if (enabled_) enabled_->setValue(false);
    return state;
  }

  State changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) override {
    // The reason is written as the number of its enum value, not as its name.
    log("changed_param " + name + " " + std::to_string(args.reason) +
        " precision_half=" + std::to_string(state.input.precision_half));
    return state;
  }

  State update_profiles(State state, const OFX::InstanceChangedArgs&, const std::string& name) override {
    log("update_profiles " + name);
    return state;
  }

  State update_state(State state, double time) override {
    char text[64];
    // %g keeps six significant digits and drops trailing zeros: time 12.0 gives "update_state 12",
    // 0.5 gives "update_state 0.5" and 1234567 gives "update_state 1.23457e+06".
    std::snprintf(text, sizeof text, "update_state %g", time);
    std::string line = text;
    // Only the input probe adds these State fields; the other probes log just the time.
    if (name_ == "input")
      line += " include input=" + std::to_string(state.input.include) + " film=" + std::to_string(state.film.include) +
              " breath=" + std::to_string(state.film_breath.include) + " blur=" + std::to_string(state.blur.include) +
              " precision_half=" + std::to_string(state.input.precision_half);
    log(line);
    return state;
  }

 private:
  std::string enabled_name() const { return "probe_" + name_ + "_enabled"; }
  void log(const std::string& text) const {
    // Without an instance there is nowhere to send a message, so the text is dropped.
    if (instance()) instance()->sendMessage(OFX::eMessageLog, "", name_ + " " + text);
  }

  static void describe_helpers(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor& page) {
    using namespace lumidrex::ofx;
    auto* group = desc.defineGroupParam("probeGroup");
    // 0.1f widened to double is about 0.100000001490116, not 0.1, so the value passed keeps its
    // float rounding.
    define_double_slider(desc, "probeAmount", "Amount", "Amount hint", &page, nullptr, 80.0, 50.0, 120.0,
                         static_cast<double>(0.1f), true);
    define_int_slider(desc, "probeCount", "Count", "Count hint", &page, nullptr, 3, 1, 9, false);
    auto* mode = define_choice(desc, "probeMode", "Mode", "LUT Size", &page, nullptr);
    mode->setAnimates(false);
    for (const char* option : {"Small (17x17x17)", "Normal (33x33x33)"}) mode->appendOption(option, option);
    // The one parameter here that is given probeGroup; the others pass a null group.
    auto* space = define_string_choice(desc, "probeSpace", "Space", "Space hint", &page, group);
    space->appendOption("rec709", "Rec. 709");
    // The default of a string choice is an option's id, so it has to match the id appended just
    // above.
    space->setDefault("rec709");
    // Null page, null group and an empty hint together exercise the helper's optional arguments.
    define_double_slider(desc, "probeLoose", "Loose", "", nullptr, nullptr, 0.5, 0.0, 1.0, 0.01, false);
  }

  std::string name_;
  OFX::BooleanParam* enabled_ = nullptr;
};

// The maker keeps only the pointer, so name must outlive it; the string literals passed below do.
// Each call builds a new page.
lumidrex::ofx::PageMaker probe(const char* name) {
  return [name](const PageArgs& args) { return std::make_shared<ProbePage>(name, args); };
}

}  // namespace

namespace OFX::Plugin {

void getPluginIDs(OFX::PluginFactoryArray& ids) {
  using lumidrex::ofx::Page;
  // Empty makers go into all slots first, so a slot not set below stays without a page. Running
  // this loop after the four calls would wipe the probes.
  for (std::size_t page = 0; page < lumidrex::ofx::page_count; ++page)
    lumidrex::ofx::set_page_maker(static_cast<Page>(page), {});
  lumidrex::ofx::set_page_maker(Page::input, probe("input"));
  lumidrex::ofx::set_page_maker(Page::grain, probe("grain"));
  lumidrex::ofx::set_page_maker(Page::halation, probe("halation"));
  lumidrex::ofx::set_page_maker(Page::lut_export, probe("export"));
  lumidrex::ofx::EmulsionFx::v7::register_emulsion_fx(ids);
}

}  // namespace OFX::Plugin
