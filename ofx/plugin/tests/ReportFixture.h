#pragma once
// The input, overscan, vignette, monitor, output, blur and colour-checker pages through the
// test host, in the report build (tests/report/StateReport.cpp): the State the pages leave,
// as the reporter page sends it, and the camera storage of the build's user container, which
// the tests fill.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "lumidrex/ofxhost/Description.h"
#include "lumidrex/testing/Support.h"
#include "lumidrex/user/camera/ProfileStorage.h"

namespace lumidrex::ofx::test {

namespace fs = std::filesystem;
using nlohmann::json;
using Texts = std::vector<std::string>;

// Expected declarations, as the host's JSON dump shows them; only the fields given are compared.
inline json slider(const std::string& name, const std::string& label, const std::string& hint, double value,
                   double min, double max, double increment) {
  return {{"name", name},         {"type", kOfxParamTypeDouble}, {"label", label},
          {"short_label", label}, {"long_label", label},         {"hint", hint},
          {"parent", ""},         {"secret", false},             {"evaluate_on_change", true},
          {"animates", true},     {"default", value},            {"min", min},
          {"max", max},           {"display_min", min},          {"display_max", max},
          {"increment", increment}, {"double_type", kOfxParamDoubleTypeScale}};
}

inline json boolean(const std::string& name, const Texts& labels, bool value, bool animates,
                    bool evaluate_on_change) {
  return {{"name", name},         {"type", kOfxParamTypeBoolean}, {"label", labels[0]},
          {"short_label", labels[1]}, {"long_label", labels[2]},  {"hint", ""},
          {"parent", ""},         {"secret", false},              {"default", value},
          {"animates", animates}, {"evaluate_on_change", evaluate_on_change}};
}

// A choice whose hint the options extend ("hint", empty line, "option: option" per option).
inline json choice(const std::string& name, const std::string& label, const std::string& hint, const Texts& options,
                   int value) {
  std::string full = hint;
  if (!options.empty()) full += "\n";
  for (const auto& option : options) full += "\n" + option + ": " + option;
  return {{"name", name},       {"type", kOfxParamTypeChoice}, {"label", label},          {"short_label", label},
          {"long_label", label}, {"hint", full},               {"parent", ""},            {"secret", false},
          {"animates", false},  {"evaluate_on_change", true},   {"enabled", true},         {"default", value},
          {"options", options}};
}

inline json string_choice(const std::string& name, const std::string& label, const std::string& hint) {
  return {{"name", name},        {"type", kOfxParamTypeStrChoice}, {"label", label},      {"short_label", label},
          {"long_label", label}, {"hint", hint},                   {"script_name", name}, {"parent", ""},
          {"secret", false},     {"animates", false},              {"evaluate_on_change", true}};
}

inline json find_named(const json& list, const std::string& name) {
  for (const auto& item : list)
    if (item["name"] == name) return item;
  ADD_FAILURE() << "nothing named " << name;
  return json::object();
}

inline constexpr char kPluginId[] = "com.lumidrex.film_brightmoor_zenn.v7";

// The user container of the report builds, one per process: a temporary folder named by
// LUMIDREX_USER_LOCAL before the builds load, whose OpenCL binaries are those the other tests
// share (LUMIDREX_TEST_OPENCL_CACHE). Removed when the process ends.
class ReportContainer {
 public:
  ReportContainer() : local_(lumidrex::test::make_temp_dir("emulsionfx-report")) {
    fs::create_directories(dir());
    if (const char* shared = std::getenv("LUMIDREX_TEST_OPENCL_CACHE")) {
      fs::create_directories(shared);
      fs::create_directory_symlink(shared, fs::path(dir()) / "opencl_cache");
    }
    ::setenv("LUMIDREX_USER_LOCAL", local_.c_str(), 1);
  }
  ~ReportContainer() {
    std::error_code ignored;
    fs::remove_all(local_, ignored);
  }
  ReportContainer(const ReportContainer&) = delete;
  ReportContainer& operator=(const ReportContainer&) = delete;

  std::string dir() const { return (local_ / "lumidrex" / kPluginId).string(); }

 private:
  fs::path local_;
};

inline const ReportContainer& report_container() {
  static const ReportContainer container;
  return container;
}

// The camera storage's contents for a test.
struct CameraProfile {
  std::string id, caption, vendor_id, model_id, format_id;
  bool with_file = false;  // a profile file in LUTs/camera
};

class ReportFixture : public PluginFixture {
 protected:
  fs::path bundle_path() const override { return REPORT_BUNDLE; }

  void SetUp() override {
    report_container();
    PluginFixture::SetUp();
    camera_ = std::make_unique<platform::camera::ProfileStorage>(container(), false);
    clear_cameras();
  }
  void TearDown() override {
    PluginFixture::TearDown();
    clear_cameras();
  }

  static std::string container() { return report_container().dir(); }

  void clear_cameras() {
    int code = -1;
    lumidrex::test::run_capture({"sqlite3", "-batch", camera_->get_database_path(),
                                 "DELETE FROM profiles; DELETE FROM vendors; DELETE FROM models; DELETE FROM formats;"},
                                {}, &code);
    ASSERT_EQ(code, 0) << camera_->get_database_path();
  }

  // One profile row, with its file when asked for.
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
  // The State the reporter saw with the latest change of name.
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

  // The describe-in-context dump of the filter context.
  json described() {
    EXPECT_EQ(plugin_->prepare(kOfxImageEffectContextFilter), kOfxStatOK);
    return describe_plugin(*plugin_)["contexts"][kOfxImageEffectContextFilter];
  }
  // Every field of each expected declaration, and the page's children in that order.
  static void expect_params(const json& context, const std::string& page, const json& expected) {
    Texts children;
    for (const auto& e : expected) {
      children.push_back(e["name"]);
      const json actual = find_named(context["params"], e["name"]);
      for (const auto& [key, value] : e.items()) EXPECT_EQ(actual[key], value) << e["name"] << " " << key;
    }
    EXPECT_EQ(find_named(context["pages"], page)["children"], json(children)) << page;
  }
  static void expect_page(const json& context, const std::string& name, const std::string& hint, const Texts& labels) {
    const json page = find_named(context["pages"], name);
    EXPECT_EQ(page["hint"], hint) << name;
    EXPECT_EQ(page["label"], labels[0]) << name;
    EXPECT_EQ(page["short_label"], labels[1]) << name;
    EXPECT_EQ(page["long_label"], labels[2]) << name;
  }
  // An instance's parameter with its value and options.
  static json param_of(Instance& instance, const std::string& name) {
    return find_named(describe_instance(instance)["params"], name);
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
