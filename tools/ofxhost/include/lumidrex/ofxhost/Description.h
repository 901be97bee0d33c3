#pragma once
// What a plug-in described, what an instance holds and what the host recorded, as JSON.
//
// A parameter: name, type, label, short_label, long_label, hint, script_name, parent,
// secret, enabled, evaluate_on_change and, where the type has them, animates, persistent,
// default, min, max, display_min, display_max, increment, digits, double_type, options,
// enums, children (pages); "properties" holds every property as declared. Instances add
// value (at the current time) and keys.

#include <nlohmann/json.hpp>

#include "lumidrex/ofxhost/Host.h"
#include "lumidrex/ofxhost/Instance.h"
#include "lumidrex/ofxhost/Param.h"
#include "lumidrex/ofxhost/Plugin.h"
#include "lumidrex/ofxhost/PropertySet.h"

namespace lumidrex::ofxhost {

nlohmann::json properties_json(const PropertySet& props);
// A value as the parameter's type reads: number, boolean, [x, y] or text.
nlohmann::json value_json(const Param& param, const ParamValue& value);
nlohmann::json param_json(const Param& param);

// identifier, version, api, properties, contexts: {context: {clips, params, pages, page_order}}.
nlohmann::json describe_plugin(Plugin& plugin);
// context, time, clips and params with their values.
nlohmann::json describe_instance(Instance& instance);
// actions and messages.
nlohmann::json records_json(const Host& host);

// A value for the parameter's type from JSON (as value_json writes it) or from text
// ("true", "0.5", "0.1,0.2", any text); raises std::invalid_argument when it does not fit.
ParamValue parse_value(const Param& param, const nlohmann::json& value);
ParamValue parse_value(const Param& param, const std::string& text);

}  // namespace lumidrex::ofxhost
