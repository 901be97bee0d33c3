#pragma once
// The input, overscan, vignette, monitor, output, blur and colour-checker pages through the
// test host, in the report builds (tests/report/StateReport.cpp): the State the pages leave, as
// the reporter page sends it, and the camera storage of the page container, which the tests fill.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ProfilePageFixture.h"
#include "lumidrex/catalogue/camera/ProfileStorage.h"

namespace lumidrex::ofx::test {

// The page container's OpenCL binaries are those the other tests share
// (LUMIDREX_TEST_OPENCL_CACHE), so a render does not build the program anew in every process.
inline void share_opencl_binaries() {
  static const bool shared = [] {
    const auto folder = lumidrex::test::shared_opencl_cache();
    fs::create_directories(page_container().container());
    std::error_code ignored;
    fs::create_directory_symlink(folder, page_container().container() / "opencl_cache", ignored);
    return true;
  }();
  (void)shared;
}

// A choice whose hint its options extend, as choice() of ProfilePageFixture.h; without
// options the hint stays as it is.
inline json selector(const std::string& name, const std::string& label, const std::string& hint) {
  json c = choice(name, label, hint, {}, true);
  c["hint"] = hint;
  return c;
}

// One camera profile of the storage.
struct CameraProfile {
  std::string id, caption, vendor_id, model_id, format_id;
  bool with_file = false;  // a profile file in LUTs/camera
};

class ReportFixture : public PageFixture {
 protected:
  fs::path bundle_path() const override { return REPORT_BUNDLE; }

  void SetUp() override {
    share_opencl_binaries();
    PageFixture::SetUp();
    camera_ = std::make_unique<platform::camera::ProfileStorage>(container(), false);
    clear_cameras();
  }
  void TearDown() override {
    PageFixture::TearDown();
    if (camera_) clear_cameras();
  }

  void clear_cameras() {
    int code = -1;
    lumidrex::test::run_capture({"sqlite3", "-batch", camera_->get_database_path(),
                                 "DELETE FROM profiles; DELETE FROM vendors; DELETE FROM models; DELETE FROM formats;"},
                                {}, &code);
    ASSERT_EQ(code, 0) << camera_->get_database_path();
  }

  // One published profile row, with its file when asked for.
  void store_camera(const CameraProfile& p) {
    camera::ProfileInfo info;
    info.id = p.id;
    info.caption = p.caption;
    info.vendor_id = p.vendor_id;
    info.model_id = p.model_id;
    info.format_id = p.format_id;
    info.revision = 1;
    info.is_published = true;
    info.is_video_enabled = true;
    info.url = "https://profiles.example/" + p.id;
    info.local_path = "LUTs/camera/" + p.id + ".clut";
    if (p.with_file) {
      const fs::path file = fs::path(container()) / info.local_path;
      fs::create_directories(file.parent_path());
      std::ofstream(file) << "clut";
    }
    ASSERT_FALSE(camera_->update_profile(info)) << p.id;
  }

  // Stores the profiles, then the vendors, models and formats that name them.
  void add_cameras(const std::vector<camera::Vendor>& vendors, const std::vector<camera::Model>& models,
                   const std::vector<CameraProfile>& profiles) {
    camera::References references;
    references.vendors = vendors;
    references.models = models;
    for (const auto& p : profiles) {
      store_camera(p);
      references.formats.push_back({p.format_id, 1, p.vendor_id, {}, p.caption, ""});
    }
    ASSERT_FALSE(camera_->update_references(references));
  }

  // The reporter's messages since the last call: "update ..." and "changed <name> ...".
  Texts reports() {
    Texts all = messages(kOfxMessageLog);
    Texts fresh(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }
  // The State of the latest update among the reports since the last call.
  json updated() {
    json last;
    for (const auto& line : reports())
      if (line.rfind("update ", 0) == 0) last = json::parse(line.substr(7));
    EXPECT_FALSE(last.is_null()) << "no update";
    return last;
  }
  // The State the reporter saw with the latest change of name since the last call.
  json changed_state(const std::string& name) {
    json last;
    const std::string prefix = "changed " + name + " ";
    for (const auto& line : reports())
      if (line.rfind(prefix, 0) == 0) last = json::parse(line.substr(prefix.size()));
    EXPECT_FALSE(last.is_null()) << "no change of " << name;
    return last;
  }

  // Renders a frame at time: the State the pages wrote for it.
  json rendered(Instance& instance, double time = 0) {
    reports();
    instance.set_input(HostImage(4, 2, 0.5f));
    RenderRequest request;
    request.time = time;
    EXPECT_EQ(instance.render(request).status, kOfxStatOK);
    return updated();
  }

  std::unique_ptr<platform::camera::ProfileStorage> camera_;
  std::size_t seen_ = 0;
};

// The build whose default-on mask is the blur alone.
class BlurOnFixture : public ReportFixture {
 protected:
  fs::path bundle_path() const override { return REPORT_BLUR_ON_BUNDLE; }
};

}  // namespace lumidrex::ofx::test
