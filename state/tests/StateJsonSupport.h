#pragma once
// Writing and reading state documents in the state tests, and the golden default file.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "lumidrex/state/StateJson.h"

namespace lumidrex {

using json = nlohmann::ordered_json;

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string data_file(const char* name) {
  return read_text(std::filesystem::path(LUMIDREX_TEST_SOURCE_DIR) / "data" / name);
}

// Data that the tests of other modules read too (testing/data).
inline std::string shared_data_file(const char* name) {
  return read_text(std::filesystem::path(LUMIDREX_TESTING_DIR) / "data" / name);
}

inline std::string write(const State& state) {
  std::ostringstream out;
  write_state_document(out, state);
  return out.str();
}

inline State read(const std::string& text, State state = State{}) {
  std::istringstream in(text);
  read_state_document(in, state);
  return state;
}

// The reader's exception text, or "" when the text loads.
inline std::string read_error(const std::string& text) {
  try {
    read(text);
  } catch (const cereal::Exception& e) {
    return e.what();
  }
  return "";
}

inline json golden_json() { return json::parse(shared_data_file("default_state.json")); }
inline std::string dump(const json& j) { return j.dump(4); }

}  // namespace lumidrex
