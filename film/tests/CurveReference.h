#pragma once
// What random_curve_reference.py says of a seeded curve engine.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lumidrex/testing/Support.h"

namespace lumidrex::test {

struct CurveReference {
  std::vector<float> example;  // the worked example's values, cycle after cycle
  std::vector<float> draws;    // the engine's first draws in [0, 1)
  std::vector<float> jitter;   // a random-step curve of period 3, length 2 and start value 1
};

inline std::vector<float> floats_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<float> out;
  for (double v = 0; in >> v;) out.push_back(static_cast<float>(v));
  return out;
}

// For seed: the example of period 3 and length 2 over [low, high) for cycles, the draws, and
// the random-step curve over [low, high) for as many cycles.
inline CurveReference curve_reference(unsigned seed, float low, float high, int cycles) {
  int code = -1;
  const std::string out =
      run_capture({python(), std::string(LUMIDREX_TEST_SOURCE_DIR) + "/random_curve_reference.py",
                   std::to_string(seed), std::to_string(low), std::to_string(high), std::to_string(cycles)},
                  {}, &code);
  EXPECT_EQ(code, 0) << out;
  std::istringstream lines(out);
  std::string example, draws, jitter;
  std::getline(lines, example);
  std::getline(lines, draws);
  std::getline(lines, jitter);
  return {floats_of(example), floats_of(draws), floats_of(jitter)};
}

}  // namespace lumidrex::test
