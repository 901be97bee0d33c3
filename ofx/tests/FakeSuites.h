#pragma once
// A small in-memory stand-in for a host's property, parameter and image effect suites, so
// that the support layer can be driven without a host. Property sets are plain maps; a
// "strict" set knows only the names it was given.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "lumidrex/ofx/api/Api.h"

namespace lumidrex::ofx::test {

using FakeValue = std::variant<std::vector<int>, std::vector<double>, std::vector<std::string>, std::vector<void*>>;

struct FakePropertySet {
  std::map<std::string, FakeValue> values;
  bool strict = false;  // unknown names fail with kOfxStatErrUnknown
  std::vector<std::string> calls;  // "set <name> <index>" and "reset <name>"
};

struct FakeParam {
  std::string type;
  FakePropertySet props;
  std::vector<int> ints;
  std::vector<double> doubles;
  std::string text;
};

struct FakeParamSet {
  std::map<std::string, std::unique_ptr<FakeParam>> params;
  int defines = 0;
};

struct FakeEffect {
  FakePropertySet props;
  FakeParamSet params;
};

// Installs the fake suites as the support layer's host (OFX::Private::fetchSuites).
void install_fake_host();

// First base of a fixture whose members need the fake host already.
struct FakeHostInstalled {
  FakeHostInstalled() { install_fake_host(); }
};

OfxPropertySetHandle handle_of(FakePropertySet& set);
OfxParamSetHandle handle_of(FakeParamSet& set);
OfxImageEffectHandle handle_of(FakeEffect& effect);

}  // namespace lumidrex::ofx::test
