#pragma once
// The test effect GainSample, copied into a temporary bundle once per process, with a host
// per test and the effect's log messages.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/ofxhost/Host.h"
#include "lumidrex/ofxhost/Instance.h"
#include "lumidrex/ofxhost/Plugin.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::ofxhost::test {

// A temporary folder removed when the process ends.
struct TemporaryBundle {
  std::filesystem::path root = lumidrex::test::make_temp_dir("ofxhost-bundle");
  std::filesystem::path bundle = root / "GainSample.ofx.bundle";
  TemporaryBundle() {
    const auto binary = bundle / "Contents" / "Linux-x86-64" / "GainSample.ofx";
    std::filesystem::create_directories(binary.parent_path());
    std::filesystem::copy_file(GAIN_SAMPLE_BINARY, binary);
  }
  ~TemporaryBundle() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

inline std::filesystem::path gain_bundle() {
  static const TemporaryBundle temporary;
  return temporary.bundle;
}

class GainFixture : public ::testing::Test {
 protected:
  void start(HostOptions options = {}) {
    instances_.clear();
    bundle_.reset();
    host_ = std::make_unique<Host>(options);
    bundle_ = std::make_unique<Bundle>(*host_, gain_bundle());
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

  // The texts of the effect's log messages, in order.
  std::vector<std::string> logs() const {
    std::vector<std::string> out;
    for (const auto& m : host_->messages())
      if (m.type == kOfxMessageLog) out.push_back(m.text);
    return out;
  }

  std::unique_ptr<Host> host_;
  std::unique_ptr<Bundle> bundle_;
  Plugin* plugin_ = nullptr;
  std::vector<std::unique_ptr<Instance>> instances_;
};

}  // namespace lumidrex::ofxhost::test
