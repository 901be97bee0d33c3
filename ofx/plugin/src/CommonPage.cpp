/*
 * Declares the options page that belongs to no single tool: the quality choice and two push
 * buttons.
 */
#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/Factory.h"
#include "lumidrex/ofx/plugin/ParamHelpers.h"

namespace lumidrex::ofx::EmulsionFx::v7 {
namespace {

void add_button(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor& page, const char* name,
                const char* label) {
  auto* button = desc.definePushButtonParam(name);
  button->setLabels(label, label, label);
  // Defining the button only creates the parameter; addChild is what places it on this page.
  page.addChild(*button);
}

}  // namespace

void describe_common_page(OFX::ImageEffectDescriptor& desc, bool input_page) {
  auto* page = desc.definePageParam("propertiesGroup");
  page->setHint("Options");
  page->setLabels("Options", "Options", "Lumidrex Common Options");

  auto* precision =
      define_string_choice(desc, "precisionComputation", "Quality", "Choose Precision Computation", page, nullptr);
  precision->appendOption("half", "Normal - fast");
  precision->appendOption("normal", "High - slow");
  // The default must be one of the option keys appended above. It is "half" only if the input page
  // exists and the default State asks for half precision; without that page it is "normal",
  // whatever the State says.
  precision->setDefault(input_page && EffectContext::default_state().input.precision_half ? "half" : "normal");

  add_button(desc, *page, "updateButton", "Check Profiles");
  add_button(desc, *page, "allDisableButton", "Disable All Tools");
}

}  // namespace lumidrex::ofx::EmulsionFx::v7
