#pragma once
// A test host per test with the EmulsionFx bundle of the build tree (or its probe build), the
// effect's instances, and the messages it posted.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "lumidrex/ofxhost/Host.h"
#include "lumidrex/ofxhost/Instance.h"
#include "lumidrex/ofxhost/Plugin.h"

namespace lumidrex::ofx::test {

using namespace lumidrex::ofxhost;

// Keeps a plug-in binary loaded until the test process ends, as hosts do that never unload: its
// process-wide GPU caches stay reachable instead of being left behind by an unload.
inline void keep_loaded(const std::filesystem::path& bundle) {
  static std::mutex mutex;
  static std::set<std::filesystem::path> kept;
  std::lock_guard lock(mutex);
  if (kept.insert(bundle).second) dlopen(Bundle::binary_of(bundle).c_str(), RTLD_NOW | RTLD_LOCAL);
}

class PluginFixture : public ::testing::Test {
 protected:
  virtual std::filesystem::path bundle_path() const { return EMULSIONFX_BUNDLE; }

  void start(HostOptions options = {}) {
    instances_.clear();
    bundle_.reset();
    keep_loaded(bundle_path());
    host_ = std::make_unique<Host>(options);
    bundle_ = std::make_unique<Bundle>(*host_, bundle_path());
    ASSERT_EQ(bundle_->size(), 1);
    plugin_ = &bundle_->plugin(0);
  }

  void SetUp() override { start(); }
  void TearDown() override {
    instances_.clear();
    bundle_.reset();
  }

  Instance& make(const StoredValues& stored = {}) {
    auto instance = plugin_->create_instance(kOfxImageEffectContextFilter, stored);
    EXPECT_TRUE(instance);
    EXPECT_EQ(instance->create_status(), kOfxStatOK);
    instances_.push_back(std::move(instance));
    return *instances_.back();
  }

  // The texts of the messages of one type, in order.
  std::vector<std::string> messages(const std::string& type) const {
    std::vector<std::string> out;
    for (const auto& m : host_->messages())
      if (m.type == type) out.push_back(m.text);
    return out;
  }

  std::unique_ptr<Host> host_;
  std::unique_ptr<Bundle> bundle_;
  Plugin* plugin_ = nullptr;
  std::vector<std::unique_ptr<Instance>> instances_;
};

class ProbeFixture : public PluginFixture {
 protected:
  std::filesystem::path bundle_path() const override { return PROBE_BUNDLE; }
};

}  // namespace lumidrex::ofx::test
