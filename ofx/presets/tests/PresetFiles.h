/*
 * Gives the preset tests their input and lets them see what was logged. A list built in memory is
 * written as JSON to the path that preset_file names, so a test loads it the way the plug-in does.
 * Warnings passed to a PresetLog are collected in memory, while messages about absent or
 * unreadable files are looked up in the shared log file.
 */
#pragma once
// Preset bundles in temporary folders, and a log sink that keeps what it is given.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lumidrex/core/Log.h"
#include "lumidrex/ofx/presets/ToolPresets.h"
#include "lumidrex/state/StateJson.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::ofx::test {

struct LogLines {
  std::vector<std::pair<PresetLogLevel, std::string>> lines;
  // The sink holds a pointer to this object, so the LogLines must stay in place for as long as the
  // sink may be called.
  PresetLog sink() {
    return [this](PresetLogLevel level, const std::string& text) { lines.emplace_back(level, text); };
  }
};

// The text of list as a preset file (root member named by its group).
template <class List>
std::string preset_text(const List& list) {
  std::ostringstream out;
  {
    // The inner scope destroys the writer before out is read, because a cereal JSON archive closes
    // its root object only in its destructor.
    JsonWriter ar(out, state_writer_options());
    ar(cereal::make_nvp(List::group_constant, list));
  }
  return out.str();
}

template <class List>
List make_list(std::vector<std::pair<std::string, std::string>> id_names, std::string default_id = {}) {
  List list;
  list.default_id = std::move(default_id);
  // The pairs are id first, but the item takes its name first. The index is not filled here, so a
  // list that is searched directly needs rebuild_index.
  for (auto& [id, name] : id_names) list.profiles.push_back({name, id, {}});
  return list;
}

// A file that cannot be opened gives an empty string, not an error.
inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lines of the shared log file that mention text.
inline std::vector<std::string> shared_log_lines(const std::string& text) {
  // The whole file is searched, so text should hold something that belongs to one test, such as
  // its bundle path.
  std::istringstream in(read_text(log_path()));
  std::vector<std::string> found;
  for (std::string line; std::getline(in, line);) {
    if (line.find(text) != std::string::npos) found.push_back(line);
  }
  return found;
}

class BundleTest : public ::testing::Test {
 protected:
  // Only the temporary folder exists at first; the bundle inside it appears with the first write,
  // so a test can also load from a missing bundle.
  void SetUp() override { bundle = lumidrex::test::make_temp_dir("presets") / "EmulsionFx.ofx.bundle"; }
  void TearDown() override { std::filesystem::remove_all(bundle.parent_path()); }

  template <class List>
  void write_file(int kind, const std::string& text) {
    const auto file = preset_file<List>(bundle, kind);
    // Without the folders the stream would fail to open and drop the text silently.
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // test loads it.
    std::ofstream(file, std::ios::binary) << text;
  }
  template <class List>
  void write_list(int kind, const List& list) {
    write_file<List>(kind, preset_text(list));
  }

  std::filesystem::path bundle;
};

}  // namespace lumidrex::ofx::test
