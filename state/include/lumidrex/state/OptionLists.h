#pragma once
// Option lists of the look settings: labels, and the integer value of each label.

#include <string>
#include <vector>

namespace lumidrex::states {

struct OptionList {
  std::vector<std::string> labels;
  std::vector<int> values;  // empty for lists without values
};

extern const OptionList color_mode_options;   // Expand::Value::mode
extern const OptionList film_type_options;    // Overscan::perforation_mode
extern const OptionList orientation_options;  // Overscan::film_orientation
extern const OptionList lut_size_options;     // Export::Options::resolution
extern const OptionList color_chart_options;  // ColorChecker::chart (labels only)

}  // namespace lumidrex::states
