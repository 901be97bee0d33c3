#include <new>
#include <stdexcept>
#include <system_error>

#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/film/RepositoryDefaults.h"
#include "lumidrex/ofx/plugin/Factory.h"
#include "lumidrex/ofx/plugin/Identity.h"

namespace lumidrex::ofx::EmulsionFx::v7 {

void register_emulsion_fx(OFX::PluginFactoryArray& ids) {
  try {
    // Before the first State and the first container: records take the gate and patch
    // defaults, containers hold real profile storages.
    install_repository_defaults();
    platform::install_profile_storages();
    // Lives until the process ends (or the plug-in binary is unloaded).
    static Factory factory(plugin_identifier, plugin_label, plugin_description, shipped_tool_mask,
                           shipped_default_on_mask);
    log_info(" **** OFX::Plugin::getPluginIDs = %s", factory.getID().c_str());
    log_info(" **** OFX::Plugin lib path = %s", "");
    ids.push_back(&factory);
  } catch (const std::system_error& e) {
    log_error(true, " **** OFX::Plugin::getPluginIDs system error: %s", e.what());
  } catch (const std::bad_alloc& e) {
    log_error(true, " **** OFX::Plugin::getPluginIDs alloc error: %s", e.what());
  } catch (const std::runtime_error& e) {
    log_error(true, " **** OFX::Plugin::getPluginIDs runtime error: %s", e.what());
  } catch (const std::exception& e) {
    log_error(true, " **** OFX::Plugin::getPluginIDs exception: %s", e.what());
  } catch (...) {
    log_error(true, " **** OFX::Plugin::getPluginIDs unknown error");
  }
}

}  // namespace lumidrex::ofx::EmulsionFx::v7
