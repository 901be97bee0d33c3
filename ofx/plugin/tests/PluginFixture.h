#pragma once
// A test host per test with the EmulsionFx bundle of the build tree (or its probe build), the
// effect's instances, and the messages it posted.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/ofxhost/Host.h"
#include "lumidrex/ofxhost/Instance.h"
#include "lumidrex/ofxhost/Plugin.h"

namespace lumidrex::ofx::test {

using namespace lumidrex::ofxhost;

class PluginFixture : public ::testing::Test {
 protected:
  virtual std::filesystem::path bundle_path() const { return EMULSIONFX_BUNDLE; }

  void start(HostOptions options = {}) {
    instances_.clear();
    bundle_.reset();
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
