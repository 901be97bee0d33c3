#pragma once
// Tool pages through the test host, on builds of EmulsionFx with the shipped pages that report
// the State of every rendered frame (one with the shipped presets, one without any preset
// file): the declared parameters, the instance's parameters, the rendered State and the lines
// the pages wrote to the support log.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "lumidrex/ofxhost/Description.h"
#include "lumidrex/state/StateJson.h"

namespace lumidrex::ofx::test {

using nlohmann::json;
using Texts = std::vector<std::string>;

// The support log of this test process, a file of its own so that counts of lines hold while
// other test processes run; named before any bundle writes to it and removed at exit.
inline const std::filesystem::path& support_log_file() {
  struct File {
    std::filesystem::path path =
        std::filesystem::path(LUMIDREX_TEST_BINARY_DIR) / ("support-log-" + std::to_string(getpid()) + ".txt");
    File() { setenv("OFX_PLUGIN_LOGFILE", path.c_str(), 1); }
    ~File() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  };
  static const File file;
  return file.path;
}

// What a page declares for one parameter; null fields are absent.
struct Declared {
  std::string name;
  std::string type;
  Texts labels;  // label, short label, long label
  std::string hint;
  json default_value;
  json min = nullptr, max = nullptr, increment = nullptr;
  bool animates = false;
  bool secret = false;
};

inline Declared slider(std::string name, std::string label, std::string hint, double value, double min, double max,
                       double increment, bool secret = false) {
  return {name, kOfxParamTypeDouble, {label, label, label}, hint, value, min, max, increment, true, secret};
}
inline Declared int_slider(std::string name, std::string label, std::string hint, int value, int min, int max) {
  return {name, kOfxParamTypeInteger, {label, label, label}, hint, value, min, max, nullptr, true, false};
}
inline Declared toggle(std::string name, Texts labels, bool value) {
  return {name, kOfxParamTypeBoolean, labels, "", value};
}
inline Declared selector(std::string name, std::string hint) {
  return {name, kOfxParamTypeStrChoice, {"Profile", "Profile", "Profile"}, hint, ""};
}

class PageFixture : public PluginFixture {
 protected:
  std::filesystem::path bundle_path() const override { return OBSERVED_BUNDLE; }

  void SetUp() override {
    support_log_file();
    PluginFixture::SetUp();
    log_start_ = log_size();
  }

  // The filter context as the plug-in described it.
  json described() {
    EXPECT_EQ(plugin_->prepare(kOfxImageEffectContextFilter), kOfxStatOK);
    return describe_plugin(*plugin_)["contexts"][kOfxImageEffectContextFilter];
  }

  static json param(const json& dump, const std::string& name) {
    for (const auto& p : dump["params"])
      if (p["name"] == name) return p;
    ADD_FAILURE() << "no parameter " << name;
    return json::object();
  }

  // The page's labels and hint, and its children declared as listed, in that order.
  static void expect_page(const json& context, const std::string& name, const Texts& labels, const std::string& hint,
                          const std::vector<Declared>& children) {
    const json page = param(context, name);
    EXPECT_EQ(page["type"], kOfxParamTypePage);
    EXPECT_EQ((Texts{page["label"], page["short_label"], page["long_label"]}), labels) << name;
    EXPECT_EQ(page["hint"], hint) << name;
    json names = json::array();
    for (const auto& child : children) names.push_back(child.name);
    EXPECT_EQ(page["children"], names) << name;
    for (const auto& child : children) expect_declared(context, child);
  }

  static void expect_declared(const json& context, const Declared& d) {
    const json p = param(context, d.name);
    SCOPED_TRACE(d.name);
    EXPECT_EQ(p["type"], d.type);
    EXPECT_EQ((Texts{p["label"], p["short_label"], p["long_label"]}), d.labels);
    EXPECT_EQ(p["hint"], d.hint);
    EXPECT_EQ(p["default"], d.default_value);
    EXPECT_EQ(p["secret"], d.secret);
    EXPECT_EQ(p["animates"], d.animates);
    EXPECT_EQ(p["evaluate_on_change"], true);
    EXPECT_EQ(p["parent"], "");
    EXPECT_EQ(p.value("min", json()), d.min);
    EXPECT_EQ(p.value("max", json()), d.max);
    EXPECT_EQ(p.value("increment", json()), d.increment);
    if (!d.min.is_null()) {
      EXPECT_EQ(p["display_min"], d.min);
      EXPECT_EQ(p["display_max"], d.max);
    }
    if (d.type == kOfxParamTypeDouble) {
      EXPECT_EQ(p["double_type"], kOfxParamDoubleTypeScale);
    }
    if (d.type == kOfxParamTypeStrChoice) {
      EXPECT_EQ(p["script_name"], d.name);
    }
  }

  // The instance's parameters with their values, keys and flags.
  static json params_of(Instance& instance) { return describe_instance(instance); }
  static bool secret(Instance& instance, const std::string& name) {
    return param(params_of(instance), name)["secret"].get<bool>();
  }
  static std::size_t keys(Instance& instance, const std::string& name) {
    return param(params_of(instance), name)["keys"].size();
  }

  // Renders a small frame at time and returns the State the film pipeline got, build flags included.
  State rendered(Instance& instance, double time = 0) {
    instance.set_input(HostImage(4, 2, 0.25f), time);
    RenderRequest request;
    request.time = time;
    EXPECT_EQ(instance.render(request).status, kOfxStatOK);
    std::optional<json> report;
    for (const auto& m : host_->messages())
      if (m.id == "frame-state") report = json::parse(m.text);
    State state;
    if (!report) {
      ADD_FAILURE() << "no frame reported";
      return state;
    }
    std::istringstream document((*report)["state"].dump());
    read_state_document(document, state);
    const json& include = (*report)["include"];
    state.grain_options.include = include["grain"];
    state.halation_options.include = include["halation"];
    state.bloom_options.include = include["bloom"];
    state.film_breath.include = include["film_breath"];
    state.gate_weave.include = include["gate_weave"];
    state.film_damage.include = include["film_damage"];
    return state;
  }

  // How many support log lines since the test began end in the error text.
  std::size_t logged_errors(const std::string& text) const {
    std::ifstream in(support_log_file());
    in.seekg(static_cast<std::streamoff>(log_start_));
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) {
      const std::string tail = "ERROR : " + text;
      if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) ++count;
    }
    return count;
  }

 private:
  static std::uintmax_t log_size() {
    std::error_code ignored;
    const auto size = std::filesystem::file_size(support_log_file(), ignored);
    return ignored ? 0 : size;
  }

  std::uintmax_t log_start_ = 0;
};

class BarePageFixture : public PageFixture {
 protected:
  std::filesystem::path bundle_path() const override { return BARE_BUNDLE; }
};

}  // namespace lumidrex::ofx::test
