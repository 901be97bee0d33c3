#pragma once
// The properties that the host declares on each kind of object, with the standard's
// defaults.

#include "lumidrex/ofxhost/Host.h"
#include "lumidrex/ofxhost/PropertySet.h"

namespace lumidrex::ofxhost {

void declare_host(PropertySet& p, const HostOptions& options);
void declare_effect_descriptor(PropertySet& p);
// Added to a copy of the context descriptor's properties.
void declare_effect_instance(PropertySet& p);
void declare_clip_descriptor(PropertySet& p, const std::string& name);
// Added to a copy of the clip descriptor's properties.
void declare_clip_instance(PropertySet& p);
void declare_image(PropertySet& p);

}  // namespace lumidrex::ofxhost
