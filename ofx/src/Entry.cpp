// The two entry points of a plug-in binary. Built into every plug-in module (the ofx_entry
// objects), never into a library, so that each binary lists its own factories.

#include <exception>
#include <vector>

#include "lumidrex/ofx/support/Host.h"
#include "lumidrex/ofx/support/Log.h"
#include "lumidrex/ofx/support/Plugin.h"

namespace {

struct PluginList {
  OFX::PluginFactoryArray factories;
  std::vector<OfxPlugin> records;
};

void set_host(OfxHost* host) { OFX::Private::setHost(host); }

PluginList& plugin_list() {
  static PluginList list = [] {
    PluginList l;
    try {
      OFX::Plugin::getPluginIDs(l.factories);
    } catch (const std::exception& e) {
      OFX::Log::error(true, "getPluginIDs failed: %s", e.what());
    } catch (...) {
      OFX::Log::error(true, "getPluginIDs failed");
    }
    for (auto* factory : l.factories) {
      if (!factory) continue;
      l.records.push_back(OfxPlugin{kOfxImageEffectPluginApi, kOfxImageEffectPluginApiVersion,
                                    factory->getID().c_str(), factory->getMajorVersion(),
                                    factory->getMinorVersion(), &set_host, factory->getMainEntry()});
    }
    return l;
  }();
  return list;
}

}  // namespace

extern "C" {

OfxExport int OfxGetNumberOfPlugins(void) { return static_cast<int>(plugin_list().records.size()); }

OfxExport OfxPlugin* OfxGetPlugin(int nth) {
  auto& records = plugin_list().records;
  if (nth < 0 || nth >= static_cast<int>(records.size())) return nullptr;
  return &records[static_cast<std::size_t>(nth)];
}

}  // extern "C"
