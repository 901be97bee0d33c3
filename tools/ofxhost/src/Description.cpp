/*
 * Turns plug-ins, instances and the host's records into JSON, and parses JSON or plain text back
 * into parameter values. The describing functions build on a few shared helpers: properties are
 * read from a snapshot and written as arrays, parameter values take a JSON type that follows the
 * parameter type, and one routine serves both context descriptors and live instances. Parsing runs
 * the other way and checks the input against the parameter's kind, raising std::invalid_argument
 * with the parameter's name when the shape does not fit.
 */
#include "lumidrex/ofxhost/Description.h"

#include <cstdio>
#include <stdexcept>

namespace lumidrex::ofxhost {
namespace {

using nlohmann::json;

// The result is an array even for a single value. Pointers have no JSON type, so they become
// address text, or null for a null pointer.
json values_json(const PropValues& values) {
  return std::visit(
      [](const auto& v) {
        json out = json::array();
        for (const auto& x : v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(x)>, void*>) {
            char text[32];
            std::snprintf(text, sizeof text, "%p", x);
            out.push_back(x ? json(text) : json(nullptr));
          } else {
            out.push_back(x);
          }
        }
        return out;
      },
      values);
}

// A property's value: the single value for dimension 1, else the array.
json property_json(const Property& p) {
  // Both tests matter: a property of dimension 0 may hold any number of values, so it stays an
  // array even when it holds just one, and readers see a stable shape.
  json all = values_json(p.values);
  return p.dimension == 1 && all.size() == 1 ? all[0] : all;
}

// Copies one property under a friendlier field name. An undeclared property leaves the field out
// rather than writing null, so parameter types show only what they have. With as_flag a single
// number becomes a boolean, e.g. 1 becomes true; arrays and text pass unchanged.
void copy_field(json& out, const std::map<std::string, Property>& props, const char* property, const char* field,
                bool as_flag = false) {
  const auto it = props.find(property);
  if (it == props.end()) return;
  json v = property_json(it->second);
  out[field] = as_flag && v.is_number() ? json(v.get<int>() != 0) : v;
}

}  // namespace

json properties_json(const PropertySet& props) {
  json out = json::object();
  for (const auto& [name, p] : props.snapshot()) out[name] = values_json(p.values);
  return out;
}

// The order of the tests decides the shape. Text goes first because its dimension is 0, booleans
// go before the numeric cases so they do not come out as 0 or 1, and pairs go before the integer
// test so both numbers are kept. Parameters without a value fall through to null.
json value_json(const Param& param, const ParamValue& value) {
  if (param.is_text()) return value.s;
  if (param.type() == kOfxParamTypeBoolean) return value.n[0] != 0;
  if (param.dimension() == 2) return json::array({value.n[0], value.n[1]});
  // Values are held as doubles; the cast makes an integer print as 3 instead of 3.0.
  if (param.is_integer()) return static_cast<long long>(value.n[0]);
  if (param.dimension() == 1) return value.n[0];
  return nullptr;
}

json param_json(const Param& param) {
  // One snapshot serves the lookups below, so the set is not locked and searched again for each
  // field.
  const auto props = param.props().snapshot();
  json out;
  out["name"] = param.name();
  out["type"] = param.type();
  copy_field(out, props, kOfxPropLabel, "label");
  copy_field(out, props, kOfxPropShortLabel, "short_label");
  copy_field(out, props, kOfxPropLongLabel, "long_label");
  copy_field(out, props, kOfxParamPropHint, "hint");
  copy_field(out, props, kOfxParamPropScriptName, "script_name");
  copy_field(out, props, kOfxParamPropParent, "parent");
  copy_field(out, props, kOfxParamPropSecret, "secret", true);
  copy_field(out, props, kOfxParamPropEnabled, "enabled", true);
  copy_field(out, props, kOfxParamPropEvaluateOnChange, "evaluate_on_change", true);
  copy_field(out, props, kOfxParamPropAnimates, "animates", true);
  copy_field(out, props, kOfxParamPropPersistant, "persistent", true);
  // Written through value_json so that it has the same form as a current value: a boolean default
  // reads true here, but [1] in the raw properties.
  if (param.has_value()) out["default"] = value_json(param, param.default_value());
  copy_field(out, props, kOfxParamPropMin, "min");
  copy_field(out, props, kOfxParamPropMax, "max");
  copy_field(out, props, kOfxParamPropDisplayMin, "display_min");
  copy_field(out, props, kOfxParamPropDisplayMax, "display_max");
  copy_field(out, props, kOfxParamPropIncrement, "increment");
  copy_field(out, props, kOfxParamPropDigits, "digits");
  copy_field(out, props, kOfxParamPropDoubleType, "double_type");
  copy_field(out, props, kOfxParamPropUseHostOverlayHandle, "use_host_overlay_handle", true);
  // Options, enums and page children bypass copy_field so that they stay lists even with a single
  // entry.
  if (const auto it = props.find(kOfxParamPropChoiceOption); it != props.end())
    out["options"] = values_json(it->second.values);
  if (const auto it = props.find(kOfxParamPropChoiceEnum); it != props.end())
    out["enums"] = values_json(it->second.values);
  if (const auto it = props.find(kOfxParamPropPageChild); it != props.end())
    out["children"] = values_json(it->second.values);
  // The full set repeats the fields above under their OpenFX names, with each value as an array,
  // and also carries properties that have no field of their own.
  out["properties"] = properties_json(param.props());
  return out;
}

namespace {

json clips_json(Effect& effect) {
  json clips = json::array();
  for (auto* clip : effect.clips()) clips.push_back({{"name", clip->name()}, {"properties", properties_json(clip->props())}});
  return clips;
}

// Descriptors pass with_values false, and time is then unused. Instances also get the value at the
// given time and the list of keys, which is empty for a parameter that is not animated.
json params_and_pages(Effect& effect, bool with_values, double time) {
  json params = json::array(), pages = json::array();
  for (auto* p : effect.params().all()) {
    json j = param_json(*p);
    if (with_values && p->has_value()) {
      j["value"] = value_json(*p, p->value_at(time));
      json keys = json::array();
      // Evaluating at the key's own time yields the value stored in that key.
      for (double t : p->key_times()) keys.push_back({{"time", t}, {"value", value_json(*p, p->value_at(t))}});
      j["keys"] = keys;
    }
    // A page appears in both lists. It has to be copied into pages before the next line moves the
    // object away.
    if (p->type() == kOfxParamTypePage) pages.push_back(j);
    params.push_back(std::move(j));
  }
  return {{"params", params},
          {"pages", pages},
          {"page_order", effect.props().get_strings(kOfxPluginPropParamPageOrder)},
          {"clips", clips_json(effect)}};
}

}  // namespace

// The descriptor may be null when describe has not run, and the properties field is then absent.
// Contexts whose descriptor is null are skipped, while the contexts object itself is present even
// if empty.
json describe_plugin(Plugin& plugin) {
  json out;
  out["identifier"] = plugin.identifier();
  out["api"] = plugin.api();
  out["api_version"] = plugin.api_version();
  // The braces give a two-element array, e.g. [1, 4], because the first element is not a string; a
  // leading string could make the JSON library read pairs as an object.
  out["version"] = {plugin.version_major(), plugin.version_minor()};
  if (Effect* d = plugin.descriptor()) out["properties"] = properties_json(d->props());
  json contexts = json::object();
  for (const auto& context : plugin.supported_contexts())
    if (Effect* c = plugin.context_descriptor(context)) contexts[context] = params_and_pages(*c, false, 0);
  out["contexts"] = contexts;
  return out;
}

json describe_instance(Instance& instance) {
  json out = params_and_pages(instance.effect(), true, instance.time());
  out["context"] = instance.context();
  out["time"] = instance.time();
  out["create_status"] = instance.create_status();
  return out;
}

// Both lists keep the host's order and start as arrays, so an empty record is written as [] and
// not as null.
json records_json(const Host& host) {
  json actions = json::array(), messages = json::array();
  for (const auto& a : host.actions())
    actions.push_back({{"action", a.action},
                       {"target", a.target},
                       {"status", a.status},
                       {"detail", a.detail},
                       {"unreleased_images", a.unreleased_images}});
  for (const auto& m : host.messages())
    messages.push_back(
        {{"target", m.target}, {"type", m.type}, {"id", m.id}, {"text", m.text}, {"persistent", m.persistent}});
  return {{"actions", actions}, {"messages", messages}};
}

// Reads a JSON value for a parameter. Single-number parameters accept a boolean as well as a
// number, and fractions are passed on without rounding. Parameters that hold no value reach the
// final throw.
ParamValue parse_value(const Param& param, const json& value) {
  if (param.is_text()) {
    if (!value.is_string()) throw std::invalid_argument(param.name() + " takes a text");
    return text(value.get<std::string>());
  }
  if (param.dimension() == 2) {
    if (!value.is_array() || value.size() != 2) throw std::invalid_argument(param.name() + " takes [x, y]");
    return point(value[0].get<double>(), value[1].get<double>());
  }
  if (param.dimension() == 1) {
    if (value.is_boolean()) return flag(value.get<bool>());
    if (value.is_number()) return number(value.get<double>());
  }
  throw std::invalid_argument(param.name() + " does not take " + value.dump());
}

// Reads a value from plain text. Text parameters return first, so the word true stays a string for
// them. For a pair, "0.5,0.25" is split at the first comma into x 0.5 and y 0.25.
ParamValue parse_value(const Param& param, const std::string& text_value) {
  if (param.is_text()) return text(text_value);
  if (text_value == "true") return flag(true);
  if (text_value == "false") return flag(false);
  try {
    if (param.dimension() == 2) {
      const auto comma = text_value.find(',');
      if (comma == std::string::npos) throw std::invalid_argument("x,y");
      return point(std::stod(text_value.substr(0, comma)), std::stod(text_value.substr(comma + 1)));
    }
    std::size_t used = 0;
    const double v = std::stod(text_value, &used);
    // std::stod stops at the first character it cannot use: for "12px" it reads 12 and sets used
    // to 2, which differs from the length 4, so the text is refused.
    if (used != text_value.size()) throw std::invalid_argument("number");
    return number(v);
  } catch (const std::exception&) {
    // Replaces the messages thrown above and the conversion errors of std::stod, including out of
    // range, with one that names the parameter and the text.
    throw std::invalid_argument(param.name() + " does not take \"" + text_value + "\"");
  }
}

}  // namespace lumidrex::ofxhost
