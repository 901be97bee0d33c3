#pragma once
// The factory of the one image effect of EmulsionFx: its identity, the user container, the
// describe-side pages, the description of the effect and its instances. Every operation runs
// under the process-wide factory lock.

#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/ofx/plugin/PageSlots.h"
#include "lumidrex/ofx/support/Plugin.h"

namespace lumidrex::platform {
class User;
}

namespace lumidrex::ofx::EmulsionFx::v7 {

class Factory : public OFX::PluginFactoryHelper<Factory> {
 public:
  // Opens the user container of the identifier and makes the describe-side pages of the tool mask.
  Factory(const std::string& identifier, const std::string& label, const std::string& description,
          std::uint32_t tool_mask, std::uint32_t default_on_mask);
  ~Factory() override;

  // Points the OpenCL program cache at the container's "opencl_cache" and sets the pipeline settings.
  void load() override;
  void unload() override;
  void describe(OFX::ImageEffectDescriptor& desc) override;
  // Both contexts: the clips "Source" and "Output", every page, then the common page.
  void describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum context) override;
  OFX::ImageEffect* createInstance(OfxImageEffectHandle handle, OFX::ContextEnum context) override;

  const std::shared_ptr<platform::User>& user() const { return user_; }
  const PageSlots& pages() const { return pages_; }

 private:
  std::string identifier_;
  std::string label_;
  std::string description_;
  std::uint32_t tool_mask_;
  std::uint32_t default_on_mask_;
  std::shared_ptr<platform::User> user_;
  PageSlots pages_;
};

// The common page: "propertiesGroup" with the precision choice and the buttons "Check Profiles"
// and "Disable All Tools". The precision defaults to "half" only when the Input page exists
// and the default State asks for half precision.
void describe_common_page(OFX::ImageEffectDescriptor& desc, bool input_page);

// Registers the effect (the plug-in's getPluginIDs): installs the records' defaults and the profile
// storages, makes the factory once per process and appends it. Failures are logged, and the list
// then stays without the effect.
void register_emulsion_fx(OFX::PluginFactoryArray& ids);

}  // namespace lumidrex::ofx::EmulsionFx::v7
