#pragma once
// Properties that several kinds of object share.

#include <string>

#include "lumidrex/ofx/api/Core.h"
#include "lumidrex/ofx/support/PropertySet.h"

namespace OFX::Private {

inline void setLabels(PropertySet& props, const std::string& label, const std::string& shortLabel,
                      const std::string& longLabel) {
  props.propSetString(kOfxPropLabel, label);
  props.propSetString(kOfxPropShortLabel, shortLabel);
  props.propSetString(kOfxPropLongLabel, longLabel);
}

// Two properties of one dimension each, such as a minimum and a maximum.
inline void setPair(PropertySet& props, const char* first, const char* second, int a, int b) {
  props.propSetInt(first, a);
  props.propSetInt(second, b);
}

inline void setPair(PropertySet& props, const char* first, const char* second, double a, double b) {
  props.propSetDouble(first, a);
  props.propSetDouble(second, b);
}

}  // namespace OFX::Private
