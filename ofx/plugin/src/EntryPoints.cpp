// The plug-in binary's list of effects: EmulsionFx alone.

#include "lumidrex/ofx/plugin/Factory.h"

namespace OFX::Plugin {

void getPluginIDs(OFX::PluginFactoryArray& ids) { lumidrex::ofx::EmulsionFx::v7::register_emulsion_fx(ids); }

}  // namespace OFX::Plugin
