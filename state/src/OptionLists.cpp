/*
 * Defines the fixed choice lists, pairing each label with the number at the same position, so
 * "OFF" in film_type_options goes with 2.
 */
#include "lumidrex/state/OptionLists.h"

namespace lumidrex::states {

const OptionList color_mode_options{{"Normal", "Luma"}, {0, 1}};
const OptionList film_type_options{{"Negative", "Positive", "OFF"}, {0, 1, 2}};
const OptionList orientation_options{{"Vertical", "Horizontal"}, {0, 1}};
const OptionList lut_size_options{{"Small (17x17x17)", "Normal (33x33x33)"}, {0, 1}};
// This list has labels only; its second part is empty.
const OptionList color_chart_options{{"SG140, R0 (Kelvo Lab)", "SG96, R0 (Kelvo Lab)", "CC24 Passport"}, {}};

}  // namespace lumidrex::states
