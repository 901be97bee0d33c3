#pragma once
// Registration of a binary's effects. The plug-in defines OFX::Plugin::getPluginIDs and
// appends one factory per effect; the entry points (the ofx_entry objects) build the
// host's plug-in list from them on the first request. Exceptions that leave a factory or an
// instance become status codes at the action boundary.

#include <string>
#include <vector>

#include "lumidrex/ofx/api/Core.h"
#include "lumidrex/ofx/support/Enums.h"
#include "lumidrex/ofx/support/ImageEffect.h"

namespace OFX {

class PluginFactory {
 public:
  virtual ~PluginFactory();
  virtual void load() {}
  virtual void unload() {}
  virtual void describe(ImageEffectDescriptor& desc) = 0;
  virtual void describeInContext(ImageEffectDescriptor& desc, ContextEnum context) = 0;
  // The support layer owns the instance from then on and deletes it on destroy-instance.
  virtual ImageEffect* createInstance(OfxImageEffectHandle handle, ContextEnum context) = 0;
  virtual const std::string& getID() const = 0;
  // The identifier with the version, unique per registered effect.
  virtual const std::string& getUID() const = 0;
  virtual unsigned int getMajorVersion() const = 0;
  virtual unsigned int getMinorVersion() const = 0;
  virtual OfxPluginEntryPoint* getMainEntry() = 0;
};

using PluginFactoryArray = std::vector<PluginFactory*>;

namespace Private {
// Runs one action of the factory's effect.
OfxStatus mainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                    OfxPropertySetHandle outArgs, PluginFactory& factory);
}  // namespace Private

// Identity and main entry of one factory class; one object per class.
template <class FACTORY>
class PluginFactoryHelper : public PluginFactory {
 public:
  PluginFactoryHelper(std::string id, unsigned int major, unsigned int minor)
      : id_(std::move(id)),
        uid_(id_ + "." + std::to_string(major) + "." + std::to_string(minor)),
        major_(major),
        minor_(minor) {
    instance_ = this;
  }
  ~PluginFactoryHelper() override {
    if (instance_ == this) instance_ = nullptr;
  }
  const std::string& getID() const override { return id_; }
  const std::string& getUID() const override { return uid_; }
  unsigned int getMajorVersion() const override { return major_; }
  unsigned int getMinorVersion() const override { return minor_; }
  OfxPluginEntryPoint* getMainEntry() override { return &mainEntry; }

  static OfxStatus mainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                             OfxPropertySetHandle outArgs) {
    if (!instance_) return kOfxStatErrBadHandle;
    return Private::mainEntry(action, handle, inArgs, outArgs, *instance_);
  }

 private:
  std::string id_;
  std::string uid_;
  unsigned int major_;
  unsigned int minor_;
  static inline PluginFactory* instance_ = nullptr;
};

namespace Plugin {
// Defined by the plug-in: appends its factories. Called once per process.
void getPluginIDs(PluginFactoryArray& ids);
}  // namespace Plugin

}  // namespace OFX
