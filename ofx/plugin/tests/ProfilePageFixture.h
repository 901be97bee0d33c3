#pragma once
// Film, print, export and other profile pages through the test host: the page bundle (EmulsionFx with the companion stub as its
// CubeForge) loaded with a user container of its own per process, whose film and print databases
// the tests fill; the State as "Export LUT" writes it; and the parameters as the host holds them.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "lumidrex/catalogue/film/ProfileStorage.h"
#include "lumidrex/ofxhost/Description.h"
#include "lumidrex/testing/Environment.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::ofx::test {

namespace fs = std::filesystem;
using nlohmann::json;
using Texts = std::vector<std::string>;

inline constexpr char kPluginId[] = "com.lumidrex.film_brightmoor_zenn.v7";

using lumidrex::test::ScopedEnv;

// One per process: the folder of the page bundle's user container, removed when the process ends.
class PageContainer {
 public:
  PageContainer() : root(lumidrex::test::make_temp_dir("emulsionfx-pages")) {}
  ~PageContainer() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  PageContainer(const PageContainer&) = delete;
  PageContainer& operator=(const PageContainer&) = delete;

  const fs::path root;
  const fs::path local = root / "local";  // LUMIDREX_USER_LOCAL of the page bundle
  fs::path container() const { return local / "lumidrex" / kPluginId; }
};

inline const PageContainer& page_container() {
  static const PageContainer container;
  return container;
}

// Expected declarations, as the host's JSON dump shows them.
inline json slider(const std::string& name, const std::string& label, const std::string& hint, double value,
                   double min, double max, double increment) {
  return {{"name", name},          {"type", kOfxParamTypeDouble},  {"label", label},
          {"short_label", label},  {"long_label", label},          {"hint", hint},
          {"script_name", name},   {"parent", ""},                 {"secret", false},
          {"enabled", true},       {"evaluate_on_change", true},   {"animates", true},
          {"default", value},      {"min", min},                   {"max", max},
          {"display_min", min},    {"display_max", max},           {"increment", increment},
          {"double_type", kOfxParamDoubleTypeScale}};
}

inline json boolean(const std::string& name, const Texts& labels, bool value, bool animates = false,
                    bool evaluate_on_change = true) {
  return {{"name", name},       {"type", kOfxParamTypeBoolean}, {"label", labels[0]},
          {"short_label", labels[1]}, {"long_label", labels[2]}, {"hint", ""},
          {"parent", ""},       {"secret", false},              {"default", value},
          {"animates", animates}, {"evaluate_on_change", evaluate_on_change}};
}

inline json button(const std::string& name, const std::string& label, const std::string& hint, bool secret) {
  return {{"name", name},         {"type", kOfxParamTypePushButton}, {"label", label}, {"short_label", label},
          {"long_label", label},  {"hint", hint},                    {"parent", ""},   {"secret", secret}};
}

inline json string_choice(const std::string& name, const std::string& label, const std::string& hint) {
  return {{"name", name},        {"type", kOfxParamTypeStrChoice}, {"label", label},       {"short_label", label},
          {"long_label", label}, {"hint", hint},                   {"script_name", name},  {"parent", ""},
          {"secret", false},     {"animates", false},              {"evaluate_on_change", true}};
}

// A choice whose hint the options extend ("hint", empty line, "option: option" per option).
inline json choice(const std::string& name, const std::string& label, const std::string& hint, const Texts& options,
                   bool evaluate_on_change) {
  std::string full = hint + "\n";
  for (const auto& option : options) full += "\n" + option + ": " + option;
  return {{"name", name},        {"type", kOfxParamTypeChoice}, {"label", label},       {"short_label", label},
          {"long_label", label}, {"hint", full},                {"script_name", name},  {"parent", ""},
          {"secret", false},     {"animates", false},           {"evaluate_on_change", evaluate_on_change},
          {"default", 0},        {"options", options}};
}

inline json find_named(const json& list, const std::string& name) {
  for (const auto& item : list)
    if (item["name"] == name) return item;
  ADD_FAILURE() << "nothing named " << name;
  return json::object();
}

class PageFixture : public PluginFixture {
 protected:
  fs::path bundle_path() const override { return PAGES_BUNDLE; }

  void SetUp() override {
    {
      // Read by the page bundle's first load in this process, which makes its user container.
      ScopedEnv local("LUMIDREX_USER_LOCAL", page_container().local.string());
      start();
    }
    film_ = std::make_unique<platform::film::ProfileStorage>(container(), false);
    print_ = std::make_unique<platform::print::ProfileStorage>(container(), false);
    clear_profiles();
  }

  void TearDown() override {
    PluginFixture::TearDown();
    clear_profiles();
  }

  static std::string container() { return page_container().container().string(); }

  void clear_profiles() {
    const platform::film::ProfileStorage* storages[] = {film_.get(), print_.get()};
    for (const auto* storage : storages) {
      if (!storage) continue;
      int code = -1;
      lumidrex::test::run_capture({"sqlite3", "-batch", storage->get_database_path(), "DELETE FROM profiles;"}, {},
                                  &code);
      ASSERT_EQ(code, 0) << storage->get_database_path();
    }
  }

  // A stored profile with a file of its own under LUTs/<kind>.
  static void add_profile(platform::film::ProfileStorage& storage, const std::string& kind, const std::string& id,
                          const std::string& caption) {
    common::profile::ProfileInfo p;
    p.id = id;
    p.caption = caption;
    p.revision = 1;
    p.is_published = true;
    p.url = "https://profiles.example/" + id;
    p.author = "author";
    p.maintainer = "maintainer";
    p.datetime = 1700000000;
    p.file_size = 4;
    p.expand_mode = 0;
    p.local_path = "LUTs/" + kind + "/" + id + ".mlut";
    const fs::path file = page_container().container() / p.local_path;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "mlut";
    ASSERT_FALSE(storage.update_profile(p, true)) << id;
  }
  void add_film(const std::string& id, const std::string& caption) { add_profile(*film_, "film", id, caption); }
  // The stored file of a film profile.
  static fs::path film_file(const std::string& id) {
    return page_container().container() / "LUTs" / "film" / (id + ".mlut");
  }
  void add_print(const std::string& id, const std::string& caption) { add_profile(*print_, "print", id, caption); }

  // The describe-in-context dump of the filter context.
  json described() {
    EXPECT_EQ(plugin_->prepare(kOfxImageEffectContextFilter), kOfxStatOK);
    return describe_plugin(*plugin_)["contexts"][kOfxImageEffectContextFilter];
  }

  // Every field of each expected declaration, and the pages' children in that order.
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

  // An instance's parameter with its value.
  static json param_of(Instance& instance, const std::string& name) {
    return find_named(describe_instance(instance)["params"], name);
  }

  // The State that "Export LUT" hands to CubeForge.
  json exported_state(Instance& instance) {
    static int exports = 0;
    const fs::path record = page_container().root / ("record-" + std::to_string(++exports));
    host_->clear_records();
    {
      ScopedEnv stub("STUB_RECORD", record.string());
      EXPECT_EQ(instance.changed("exportButton", ChangeReason::user_edited), kOfxStatOK);
    }
    EXPECT_EQ(messages(kOfxMessageError), Texts{});
    std::ifstream in(record / "state.json");
    if (!in) {
      ADD_FAILURE() << "no state file";
      return json::object();
    }
    return json::parse(in)["state"];
  }

  std::unique_ptr<platform::film::ProfileStorage> film_;
  std::unique_ptr<platform::print::ProfileStorage> print_;
};

}  // namespace lumidrex::ofx::test
