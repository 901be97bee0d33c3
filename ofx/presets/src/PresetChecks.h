#pragma once
// What a preset file may not bring to the host: names or ids that are no displayable UTF-8 text.

#include <string>
#include <string_view>

namespace lumidrex::ofx::impl {

// Valid UTF-8 without control characters.
bool displayable(std::string_view text);
// text as a label: each invalid UTF-8 sequence becomes U+FFFD, each run of control characters
// and white space one blank, and the ends lose their blanks.
std::string clean_label(std::string_view text);

}  // namespace lumidrex::ofx::impl
